#include "directory/place_names.h"

#include "directory/untrusted_table.h"

#include <sqlite3.h>

#include <algorithm>

namespace larvanto {

namespace {

using namespace untrusted;

constexpr const char* Columns[] = {"code", "kind", "name", "province"};

std::string rowName(std::int64_t row) {
    return "row " + std::to_string(row) + " of table Places";
}

bool isCadastralCode(std::string_view code) {
    return code.size() == 4 && code[0] >= 'A' && code[0] <= 'Z' &&
           std::all_of(code.begin() + 1, code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::string> readRow(sqlite3_stmt* rows, std::size_t maxFieldBytes,
                                   PlaceNames::Place& place) {
    const std::string_view code = fieldText(rows, 0);
    if (sqlite3_column_type(rows, 0) != SQLITE_TEXT || !isCadastralCode(code))
        return "code is not a capital letter and three digits";
    const std::string_view kind = fieldText(rows, 1);
    if (sqlite3_column_type(rows, 1) != SQLITE_TEXT || (kind != "C" && kind != "S"))
        return "kind is not C or S";
    for (const int column : {2, 3}) {
        if (auto fault = fieldFault(rows, column, maxFieldBytes))
            return Columns[column] + *fault;
    }
    place.code = code;
    place.state = kind == "S";
    place.name = fieldText(rows, 2);
    place.province = fieldText(rows, 3);
    return std::nullopt;
}

StoreResult<std::vector<PlaceNames::Place>> readRows(sqlite3* db,
                                                     const PlaceNames::Limits& limits) {
    // By code, then begin: the last row of a code is its latest.
    Statement rows(db, "SELECT code, kind, name, province FROM Places ORDER BY code, \"begin\" "
                       "LIMIT ?1");
    if (!rows.prepared())
        return rows.error();
    sqlite3_bind_int64(rows.get(), 1, limits.maxRows + 1);
    std::vector<PlaceNames::Place> places;
    PlaceNames::Place place;
    for (std::int64_t row = 1;; ++row) {
        const int stepped = rows.step();
        if (stepped == SQLITE_DONE)
            break;
        if (stepped == SQLITE_TOOBIG)
            return unfit(rowName(row) + " holds a value larger than " +
                         std::to_string(limits.maxValueBytes) + " bytes");
        if (stepped != SQLITE_ROW)
            return rows.error();
        if (row > limits.maxRows)
            return unfit("table Places holds more than " + std::to_string(limits.maxRows) +
                         " rows");
        if (const auto fault = readRow(rows.get(), limits.maxFieldBytes, place))
            return unfit(rowName(row) + ": " + *fault);
        if (!places.empty() && places.back().code == place.code)
            places.back() = std::move(place);
        else
            places.push_back(std::move(place));
    }
    if (places.empty())
        return unfit("table Places holds no rows");
    return places;
}

} // namespace

StoreResult<std::optional<PlaceNames>> PlaceNames::read(const MunicipalityStore& store,
                                                        const Limits& limits) {
    sqlite3* db = store.connection_.get();
    if (!db)
        return StoreError{SQLITE_MISUSE, "database is not open"};
    auto kind = tableKind(db, "Places");
    if (!kind)
        return kind.error();
    switch (kind.value()) {
    case TableKind::Missing:
        return std::optional<PlaceNames>{};
    case TableKind::View:
        return unfit("Places is a view, not a table");
    case TableKind::Virtual:
        return unfit("Places is a virtual table, not a table");
    case TableKind::Table:
        break;
    }
    if (auto found = requireColumns(db, "Places", {"code", "kind", "name", "province", "begin"});
        !found)
        return found.error();

    const int lengthBefore = sqlite3_limit(db, SQLITE_LIMIT_LENGTH, limits.maxValueBytes);
    StoreResult<std::vector<Place>> rows = readRows(db, limits);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, lengthBefore);
    if (!rows) {
        if (rows.error().number == SQLITE_INTERRUPT)
            return unfit("reading table Places took more steps of SQLite's work than any "
                         "directory within the limits needs");
        return rows.error();
    }
    PlaceNames names;
    names.places_ = std::move(rows).value();
    return std::optional<PlaceNames>(std::move(names));
}

} // namespace larvanto
