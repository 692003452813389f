#include "directory/populations.h"

#include "directory/untrusted_table.h"

#include <sqlite3.h>

#include <algorithm>

namespace larvanto {

namespace {

using namespace untrusted;

// The four units of a code of a capital letter and three digits, one byte each; 0 for anything
// else.
std::uint32_t codeKey(std::string_view code) {
    if (!isCadastralCode(code))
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

std::optional<std::string> readRow(sqlite3_stmt* rows, std::size_t maxFieldBytes,
                                   std::vector<Row>& figures) {
    if (const auto fault = fieldFault(rows, 0, maxFieldBytes))
        return "code" + *fault;
    const std::uint32_t code = codeKey(fieldText(rows, 0));
    if (code == 0)
        return std::string("code is not a capital letter and three digits");
    const sqlite3_int64 population = sqlite3_column_int64(rows, 1);
    if (sqlite3_column_type(rows, 1) != SQLITE_INTEGER || population < 0 ||
        population > Populations::MaxPopulation)
        return "population is not a whole number from 0 to " +
               std::to_string(Populations::MaxPopulation);
    figures.push_back({code, static_cast<std::uint32_t>(population)});
    return std::nullopt;
}

std::string codeText(std::uint32_t key) {
    return {static_cast<char>(key >> 24), static_cast<char>(key >> 16), static_cast<char>(key >> 8),
            static_cast<char>(key)};
}

} // namespace

StoreResult<std::optional<Populations>> Populations::read(const MunicipalityStore& store,
                                                          const Limits& limits) {
    sqlite3* db = store.connection_.get();
    if (!db)
        return StoreError{SQLITE_MISUSE, "database is not open"};
    auto found = findTable(db, "Populations", {"code", "population"});
    if (!found)
        return found.error();
    if (!found.value())
        return std::optional<Populations>{};
    std::vector<Row> figures;
    auto read =
        scan(db, {"SELECT code, population FROM Populations LIMIT ?1", "table Populations"}, limits,
             [&](sqlite3_stmt* rows) { return readRow(rows, limits.maxFieldBytes, figures); });
    if (!read)
        return read.error();

    std::stable_sort(figures.begin(), figures.end(),
                     [](const Row& a, const Row& b) { return a.code < b.code; });
    for (std::size_t i = 1; i < figures.size(); ++i) {
        if (figures[i].code == figures[i - 1].code)
            return unfit("table Populations gives code " + codeText(figures[i].code) +
                         " more than once");
    }
    // Nobody could be born anywhere: say so, rather than let it look like a gap in the places'
    // lives.
    if (std::all_of(figures.begin(), figures.end(),
                    [](const Row& figure) { return figure.population == 0; }))
        return unfit("table Populations gives every municipality a population of 0");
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
    auto found = findTable(db, "Comuni", {"COMU_COD", "COMU_DESCR"});
    if (!found)
        return found.error();
    if (!found.value())
        return unfit("the directory has no table Comuni");
    std::vector<TodaysName> names;
    auto read = scan(
        db,
        {"SELECT COMU_COD, COMU_DESCR FROM Comuni LIMIT ?1", "table Comuni", "row", "rows", true},
        limits, [&](sqlite3_stmt* rows) -> std::optional<std::string> {
            for (int column = 0; column < 2; ++column) {
                if (const auto fault = fieldFault(rows, column, limits.maxFieldBytes))
                    return (column == 0 ? "COMU_COD" : "COMU_DESCR") + *fault;
            }
            names.push_back({std::string(fieldText(rows, 0)), std::string(fieldText(rows, 1))});
            return std::nullopt;
        });
    if (!read)
        return read.error();
    return names;
}

} // namespace larvanto
