#include "directory/populations.h"

#include "directory/untrusted_table.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>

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

// A figure as the table gives it.
struct RowFigure {
    std::uint32_t code;
    std::uint32_t population;
};

std::optional<std::string> readRow(const untrusted::Row& rows, std::size_t maxFieldBytes,
                                   std::vector<RowFigure>& figures) {
    const Field codeField = readField(rows, 0);
    if (const auto fault = textFault(codeField.type, codeField.text, maxFieldBytes))
        return "code" + *fault;
    const std::uint32_t code = codeKey(codeField.text);
    if (code == 0)
        return std::string("code is not a capital letter and three digits");
    const sqlite3_int64 population = sqlite3_value_int64(rows[1]);
    if (sqlite3_value_type(rows[1]) != SQLITE_INTEGER || population < 0 ||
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
    std::vector<RowFigure> figures;
    auto read = scan(
        db, {"code, population", "FROM Populations", "table Populations"}, limits,
        [&](const untrusted::Row& rows) { return readRow(rows, limits.maxFieldBytes, figures); });
    if (!read)
        return read.error();

    const auto byCode = [](const RowFigure& a, const RowFigure& b) { return a.code < b.code; };
    if (!std::is_sorted(figures.begin(), figures.end(), byCode))
        std::stable_sort(figures.begin(), figures.end(), byCode);
    for (std::size_t i = 1; i < figures.size(); ++i) {
        if (figures[i].code == figures[i - 1].code)
            return unfit("table Populations gives code " + codeText(figures[i].code) +
                         " more than once");
    }
    // Nobody could be born anywhere: say so, rather than let it look like a gap in the places'
    // lives.
    if (std::all_of(figures.begin(), figures.end(),
                    [](const RowFigure& figure) { return figure.population == 0; }))
        return unfit("table Populations gives every municipality a population of 0");
    Populations populations;
    populations.figures_.reserve(figures.size());
    for (const RowFigure& figure : figures)
        populations.figures_.push_back({figure.code, figure.population});
    std::vector<std::uint32_t> values;
    values.reserve(figures.size());
    for (const RowFigure& figure : figures)
        values.push_back(figure.population);
    // The median needs the middle values only, not the whole order: the one at the middle, and
    // for an even count the largest below it.
    const std::size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle),
                     values.end());
    populations.median_ =
        values.size() % 2 == 1
            ? values[middle]
            : static_cast<std::uint32_t>(
                  (std::uint64_t{*std::max_element(
                       values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle))} +
                   values[middle]) /
                  2);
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

std::optional<std::uint32_t> Populations::InOrder::of(std::string_view code) {
    const std::uint32_t key = codeKey(code);
    if (key == 0)
        return std::nullopt;
    const std::vector<Figure>& figures = populations_.figures_;
    const auto before = [](const Figure& figure, std::uint32_t wanted) {
        return figure.code < wanted;
    };
    if (next_ > 0 && figures[next_ - 1].code >= key)
        next_ = static_cast<std::size_t>(
            std::lower_bound(figures.begin(), figures.begin() + static_cast<std::ptrdiff_t>(next_),
                             key, before) -
            figures.begin());
    while (next_ < figures.size() && figures[next_].code < key)
        ++next_;
    if (next_ == figures.size() || figures[next_].code != key)
        return std::nullopt;
    return figures[next_].population;
}

StoreResult<void> Populations::eachTodaysName(const MunicipalityStore& store, const Limits& limits,
                                              const TodaysNameTaker& take) {
    sqlite3* db = store.connection_.get();
    if (!db)
        return StoreError{SQLITE_MISUSE, "database is not open"};
    auto found = findTable(db, "Comuni", {"COMU_COD", "COMU_DESCR"});
    if (!found)
        return found.error();
    if (!found.value())
        return unfit("the directory has no table Comuni");
    auto read =
        scan(db, {"COMU_COD, COMU_DESCR", "FROM Comuni", "table Comuni", "row", "rows", true},
             limits, [&](const untrusted::Row& rows) -> std::optional<std::string> {
                 // Each field is read once: the texts stay valid until the next step.
                 std::array<std::string_view, 2> texts;
                 for (int column = 0; column < 2; ++column) {
                     const Field field = readField(rows, column);
                     texts[static_cast<std::size_t>(column)] = field.text;
                     if (const auto fault = textFault(field.type, field.text, limits.maxFieldBytes))
                         return (column == 0 ? "COMU_COD" : "COMU_DESCR") + *fault;
                 }
                 take(texts[0], texts[1]);
                 return std::nullopt;
             });
    if (!read)
        return read.error();
    return {};
}

StoreResult<std::vector<Populations::TodaysName>>
Populations::todaysNames(const MunicipalityStore& store, const Limits& limits) {
    std::vector<TodaysName> names;
    auto read =
        eachTodaysName(store, limits, [&names](std::string_view code, std::string_view name) {
            names.push_back({std::string(code), std::string(name)});
        });
    if (!read)
        return read.error();
    return names;
}

} // namespace larvanto
