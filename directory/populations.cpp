#include "directory/populations.h"

#include "directory/untrusted_table.h"

#include <sqlite3.h>

#include <algorithm>

namespace larvanto {

namespace {

using namespace untrusted;

std::string rowName(std::int64_t row) {
    return "row " + std::to_string(row) + " of table Populations";
}

// The four units of a code of a capital letter and three digits, one byte each; 0 for anything
// else.
std::uint32_t codeKey(std::string_view code) {
    if (code.size() != 4 || code[0] < 'A' || code[0] > 'Z' ||
        !std::all_of(code.begin() + 1, code.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    std::uint32_t key = 0;
    for (const char c : code)
        key = (key << 8) | static_cast<unsigned char>(c);
    return key;
}

struct Row {
    std::uint32_t code;
    std::uint32_t population;
};

StoreResult<std::vector<Row>> readRows(sqlite3* db, const Populations::Limits& limits) {
    Statement rows(db, "SELECT code, population FROM Populations LIMIT ?1");
    if (!rows.prepared())
        return rows.error();
    sqlite3_bind_int64(rows.get(), 1, limits.maxRows + 1);
    std::vector<Row> figures;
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
            return unfit("table Populations holds more than " + std::to_string(limits.maxRows) +
                         " rows");
        if (const auto fault = fieldFault(rows.get(), 0, limits.maxFieldBytes))
            return unfit(rowName(row) + ": code" + *fault);
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 0));
        const std::uint32_t code = codeKey(
            std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(rows.get(), 0))));
        if (code == 0)
            return unfit(rowName(row) + ": code is not a capital letter and three digits");
        const sqlite3_int64 population = sqlite3_column_int64(rows.get(), 1);
        if (sqlite3_column_type(rows.get(), 1) != SQLITE_INTEGER || population < 0 ||
            population > Populations::MaxPopulation)
            return unfit(rowName(row) + ": population is not a whole number from 0 to " +
                         std::to_string(Populations::MaxPopulation));
        figures.push_back({code, static_cast<std::uint32_t>(population)});
    }
    if (figures.empty())
        return unfit("table Populations holds no rows");
    return figures;
}

} // namespace

StoreResult<std::optional<Populations>> Populations::read(const MunicipalityStore& store,
                                                          const Limits& limits) {
    sqlite3* db = store.connection_.get();
    if (!db)
        return StoreError{SQLITE_MISUSE, "database is not open"};
    auto kind = tableKind(db, "Populations");
    if (!kind)
        return kind.error();
    switch (kind.value()) {
    case TableKind::Missing:
        return std::optional<Populations>{};
    case TableKind::View:
        return unfit("Populations is a view, not a table");
    case TableKind::Virtual:
        return unfit("Populations is a virtual table, not a table");
    case TableKind::Table:
        break;
    }
    if (auto found = requireColumns(db, "Populations", {"code", "population"}); !found)
        return found.error();

    const int lengthBefore = sqlite3_limit(db, SQLITE_LIMIT_LENGTH, limits.maxValueBytes);
    auto rows = readRows(db, limits);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, lengthBefore);
    if (!rows) {
        if (rows.error().number == SQLITE_INTERRUPT)
            return unfit("reading table Populations took more steps of SQLite's work than any "
                         "directory within the limits needs");
        return rows.error();
    }

    std::vector<Row> figures = std::move(rows).value();
    std::stable_sort(figures.begin(), figures.end(),
                     [](const Row& a, const Row& b) { return a.code < b.code; });
    for (std::size_t i = 1; i < figures.size(); ++i) {
        if (figures[i].code == figures[i - 1].code) {
            const std::uint32_t key = figures[i].code;
            const std::string code{static_cast<char>(key >> 24), static_cast<char>(key >> 16),
                                   static_cast<char>(key >> 8), static_cast<char>(key)};
            return unfit("table Populations gives code " + code + " more than once");
        }
    }
    Populations populations;
    for (const Row& figure : figures)
        populations.figures_.push_back({figure.code, figure.population});
    std::vector<std::uint32_t> values;
    for (const Row& figure : figures)
        values.push_back(figure.population);
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    populations.median_ =
        values.size() % 2 == 1
            ? values[middle]
            : static_cast<std::uint32_t>((std::uint64_t{values[middle - 1]} + values[middle]) / 2);
    return std::optional<Populations>(std::move(populations));
}

std::optional<std::uint32_t> Populations::of(std::string_view code) const {
    const std::uint32_t key = codeKey(code);
    const auto found = std::lower_bound(
        figures_.begin(), figures_.end(), key,
        [](const Figure& figure, std::uint32_t wanted) { return figure.code < wanted; });
    if (key == 0 || found == figures_.end() || found->code != key)
        return std::nullopt;
    return found->population;
}

StoreResult<std::vector<Populations::TodaysName>>
Populations::todaysNames(const MunicipalityStore& store, const Limits& limits) {
    sqlite3* db = store.connection_.get();
    if (!db)
        return StoreError{SQLITE_MISUSE, "database is not open"};
    auto kind = tableKind(db, "Comuni");
    if (!kind)
        return kind.error();
    if (kind.value() != TableKind::Table)
        return unfit(kind.value() == TableKind::Missing ? "the directory has no table Comuni"
                                                        : "Comuni is not a table");
    if (auto found = requireColumns(db, "Comuni", {"COMU_COD", "COMU_DESCR"}); !found)
        return found.error();

    const int lengthBefore = sqlite3_limit(db, SQLITE_LIMIT_LENGTH, limits.maxValueBytes);
    auto read = [&]() -> StoreResult<std::vector<TodaysName>> {
        Statement rows(db, "SELECT COMU_COD, COMU_DESCR FROM Comuni LIMIT ?1");
        if (!rows.prepared())
            return rows.error();
        sqlite3_bind_int64(rows.get(), 1, limits.maxRows + 1);
        std::vector<TodaysName> names;
        for (std::int64_t row = 1;; ++row) {
            const int stepped = rows.step();
            if (stepped == SQLITE_DONE)
                return names;
            const std::string where = "row " + std::to_string(row) + " of table Comuni";
            if (stepped == SQLITE_TOOBIG)
                return unfit(where + " holds a value larger than " +
                             std::to_string(limits.maxValueBytes) + " bytes");
            if (stepped != SQLITE_ROW)
                return rows.error();
            if (row > limits.maxRows)
                return unfit("table Comuni holds more than " + std::to_string(limits.maxRows) +
                             " rows");
            for (int column = 0; column < 2; ++column) {
                if (const auto fault = fieldFault(rows.get(), column, limits.maxFieldBytes))
                    return unfit(where + ": " + (column == 0 ? "COMU_COD" : "COMU_DESCR") + *fault);
            }
            const auto text = [&](int column) {
                return std::string(
                    reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), column)),
                    static_cast<std::size_t>(sqlite3_column_bytes(rows.get(), column)));
            };
            names.push_back({text(0), text(1)});
        }
    }();
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, lengthBefore);
    if (!read && read.error().number == SQLITE_INTERRUPT)
        return unfit("reading table Comuni took more steps of SQLite's work than any directory "
                     "within the limits needs");
    return read;
}

} // namespace larvanto
