/*
 * Reads the tab-separated lists behind the Italian population into one ItalyFigures and answers
 * look-ups on it. Each reader checks its list's header, then every row, and appends to the
 * figures; a bad row is refused with its file and line rather than skipped. The checks on order
 * and uniqueness are what later code leans on: positions serve as ages, states are found by binary
 * search, and the births and mortality rows are used by their order. The figures are parsed once,
 * on first use, and shared from then on.
 */
#include "generator/italy_figures.h"

#include "core/civil_days.h"
#include "generator/italy_shares.h"
#include "generator/list_rows.h"
#include "generator/name_texts.h"
#include "generator/text_split.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace {

// The rows after the header; a list without rows is refused too.
std::vector<std::vector<std::string_view>> rows(std::string_view text, std::string_view header,
                                                std::string_view file) {
    auto out = listRows(text, header, file);
    // Readers may take the first row without a check because of this. They also count on
    // refuseListLine not returning.
    if (out.empty())
        refuseListLine(file, 1, "no rows");
    return out;
}

std::uint32_t number(std::string_view text, std::uint64_t most, std::string_view file,
                     std::size_t line) {
    std::uint64_t value = 0;
    for (const char c : text) {
        // Testing value before it grows keeps a long run of digits from overflowing: with most
        // 399, "4000" has reached 400 when its last digit comes and is refused there. "400" ends
        // the loop at 400 and is refused below.
        if (c < '0' || c > '9' || value > most)
            refuseListLine(file, line, quotedText(text) + " is not a whole number");
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (text.empty() || value > most)
        refuseListLine(file, line,
                       quotedText(text) + " is not a whole number up to " + std::to_string(most));
    // Nothing is lost here as long as most fits 32 bits; the largest passed in this file is
    // 10,000,000.
    return static_cast<std::uint32_t>(value);
}

bool isCode(std::string_view code) {
    return code.size() == 4 && std::all_of(code.begin(), code.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

std::int32_t isoDay(std::string_view text, std::string_view file, std::size_t line) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        refuseListLine(file, line, quotedText(text) + " is not a date YYYY-MM-DD");
    const int year = static_cast<int>(number(text.substr(0, 4), 9999, file, line));
    const int month = static_cast<int>(number(text.substr(5, 2), 12, file, line));
    const int day = static_cast<int>(number(text.substr(8, 2), 31, file, line));
    const std::int32_t days = DaysFromCivil(year, month, day);
    // Converting to days and back catches dates that pass the simple limits: 2023-02-30 has month
    // 2 and day 30, but no day count converts back to it.
    if (month < 1 || day < 1 || CivilFromDays(days) != DateValue{year, month, day})
        refuseListLine(file, line, quotedText(text) + " is no day of the calendar");
    return days;
}

void readAges(ItalyFigures& figures, std::string_view text) {
    constexpr std::string_view file = "ages.tsv";
    const auto table = rows(text, "age\tmen\twomen", file);
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (number(table[i][0], 200, file, i + 2) != i)
            refuseListLine(file, i + 2, "the ages are not 0, 1, 2, ... in order");
        figures.men.push_back(number(table[i][1], 10'000'000, file, i + 2));
        figures.women.push_back(number(table[i][2], 10'000'000, file, i + 2));
        // A pair is at most 20,000,000 and fits 32 bits; the running total is kept in 64.
        total += figures.men.back() + figures.women.back();
    }
    if (total == 0 || total > 0xffffffffULL)
        refuseListLine(file, 1, "the residents do not add up to 1 to 2^32 - 1");
}

void readCountries(ItalyFigures& figures, std::string_view text) {
    constexpr std::string_view file = "countries.tsv";
    const auto table = rows(text, "code\tname\tper_100000\tforeign_percent", file);
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!isCode(table[i][0]) || table[i][0][0] != 'Z')
            refuseListLine(file, i + 2, quotedText(table[i][0]) + " is no state's code");
        const std::uint32_t weight = number(table[i][2], 100'000, file, i + 2);
        const std::uint32_t foreign = number(table[i][3], 100, file, i + 2);
        if (weight == 0)
            refuseListLine(file, i + 2, "a weight of 0");
        // The percentage is stored as parts of a million: 45 becomes 450,000.
        figures.states.push_back({std::string(table[i][0]), weight, foreign * 10'000});
    }
    std::sort(figures.states.begin(), figures.states.end(),
              [](const auto& a, const auto& b) { return a.code < b.code; });
    for (std::size_t i = 1; i < figures.states.size(); ++i) {
        if (figures.states[i].code == figures.states[i - 1].code)
            refuseListLine(file, 1, figures.states[i].code + " is given twice");
    }
}

void readHandovers(ItalyFigures& figures, std::string_view text) {
    constexpr std::string_view file = "state_handovers.tsv";
    const auto table = rows(text, "code\tuntil\tholder\twhy", file);
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Only the form of the codes is checked; whether countries.tsv lists them is not.
        if (!isCode(table[i][0]) || !isCode(table[i][2]) || table[i][0] == table[i][2])
            refuseListLine(file, i + 2, "not two codes of different states");
        ItalyFigures::Handover handover{std::string(table[i][0]), isoDay(table[i][1], file, i + 2),
                                        std::string(table[i][2])};
        if (!figures.handovers.empty()) {
            const auto& last = figures.handovers.back();
            // A state may have several handovers, but their dates must rise strictly, so the same
            // code and date cannot come twice.
            if (last.code > handover.code ||
                (last.code == handover.code && last.until >= handover.until))
                refuseListLine(file, i + 2, "not in order of code, then of date");
        }
        figures.handovers.push_back(std::move(handover));
    }
}

void readRegions(ItalyFigures& figures, std::string_view text) {
    constexpr std::string_view file = "regions.tsv";
    // Cells for letter pairs that no row names keep this mark, by which regionOf tells an unknown
    // province.
    figures.regionByLetters.fill(ItalyFigures::NoRegionHere);
    const auto table = rows(text, "province\tregion", file);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::string_view province = table[i][0];
        const auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
        if (province.size() != 2 || !letter(province[0]) || !letter(province[1]) ||
            table[i][1].empty())
            refuseListLine(file, i + 2, "not a province of two capital letters and a region");
        auto found = std::find(figures.regions.begin(), figures.regions.end(), table[i][1]);
        if (found == figures.regions.end()) {
            // With at most 255 regions the highest index is 254, which fits a std::uint8_t and
            // leaves one value over that is no region.
            if (figures.regions.size() == 255)
                refuseListLine(file, i + 2, "more than 255 regions");
            // The insertion is at the end, so regions are numbered by first appearance and earlier
            // numbers stay put. The returned iterator replaces found, which the insertion makes
            // invalid.
            found = figures.regions.insert(found, std::string(table[i][1]));
        }
        // Strictly rising codes also mean that no province overwrites another's cell in the table.
        if (!figures.provinces.empty() && figures.provinces.back().code >= province)
            refuseListLine(file, i + 2, "the provinces are not in order, once each");
        const auto region = static_cast<std::uint8_t>(found - figures.regions.begin());
        figures.provinces.push_back({std::string(province), region});
        // Two letters make a number in base 26: MI is 12 * 26 + 8 = 320.
        figures
            .regionByLetters[std::size_t(province[0] - 'A') * 26 + std::size_t(province[1] - 'A')] =
            region;
    }
}

void readMobile(ItalyFigures& figures, std::string_view text) {
    constexpr std::string_view file = "mobile_prefixes.tsv";
    const auto table = rows(text, "prefix\toperator", file);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::uint32_t prefix = number(table[i][0], 399, file, i + 2);
        // The upper limit of 399 was already enforced by number. The operator must be given but is
        // not kept.
        if (prefix < 300 || table[i][1].empty())
            refuseListLine(file, i + 2, "not a prefix 3xx and its operator");
        figures.mobilePrefixes.push_back(static_cast<std::int16_t>(prefix));
    }
}

void readAbroad(ItalyFigures& figures, std::string_view text) {
    constexpr std::string_view file = "abroad_ages.tsv";
    const auto table = rows(text, "from\tmen\twomen", file);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const int from = static_cast<int>(number(table[i][0], 200, file, i + 2));
        // The first band must begin at 0 and no other may; each later one must begin above the one
        // before. Bands at 0, 15, 30 pass, while 0, 30, 15 or a list beginning at 5 are refused.
        if ((i == 0) != (from == 0) || (i > 0 && from <= figures.abroadBands.back().from))
            refuseListLine(file, i + 2, "the bands do not begin at 0 and rise");
        const auto men = parsePercent(table[i][1]);
        const auto women = parsePercent(table[i][2]);
        if (!men || !women)
            refuseListLine(file, i + 2, "not two percentages from 0 to 100");
        figures.abroadBands.push_back({from, *men, *women});
    }
}

void readBirths(ItalyFigures& figures, std::string_view text) {
    constexpr std::string_view file = "births.tsv";
    const auto table = rows(text, "year\tboys\tgirls", file);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const int year = static_cast<int>(number(table[i][0], 9999, file, i + 2));
        // Without gaps or repeats, the year of a row follows from the first year and its position.
        // bornBetween relies on the rising order when it searches from the back.
        if (!figures.births.empty() && year != figures.births.back().year + 1)
            refuseListLine(file, i + 2, "the years do not follow each other");
        figures.births.push_back({year, number(table[i][1], 10'000'000, file, i + 2),
                                  number(table[i][2], 10'000'000, file, i + 2)});
    }
    // ages.tsv counts the residents of 31 December 2019; the births begin with the next year.
    if (figures.births.front().year != 2020)
        refuseListLine(file, 2, "the births do not begin in 2020, the year after the count");
}

void readMortality(ItalyFigures& figures, std::string_view text) {
    constexpr std::string_view file = "mortality.tsv";
    const auto table = rows(text, "sex\tmakeham\tgompertz\tslope", file);
    // The sex is not stored, only the position: residentsOn takes entry 0 for men and entry 1 for
    // women.
    if (table.size() != 2 || table[0][0] != "M" || table[1][0] != "F")
        refuseListLine(file, 2, "not a line for M, then one for F");
    for (std::size_t i = 0; i < table.size(); ++i) {
        double values[3] = {};
        for (std::size_t k = 0; k < 3; ++k) {
            const std::string_view field = table[i][k + 1];
            const auto [end, error] =
                std::from_chars(field.data(), field.data() + field.size(), values[k]);
            // The end must be reached, so "0.5x" is refused. The range test is written as a
            // negation so that a NaN, which fails every comparison, is refused too.
            if (error != std::errc() || end != field.data() + field.size() ||
                !(values[k] >= 0 && values[k] < 1))
                refuseListLine(file, i + 2, quotedText(field) + " is not a number from 0 to 1");
        }
        figures.mortality.push_back({values[0], values[1], values[2]});
    }
}

} // namespace

std::uint32_t ItalyFigures::stateWeight(std::string_view code) const {
    const auto found =
        std::lower_bound(states.begin(), states.end(), code,
                         [](const State& s, std::string_view c) { return s.code < c; });
    // lower_bound gives the first code not below the one sought, which may be a different state or
    // the end, hence both tests.
    return found != states.end() && found->code == code ? found->weight : UnlistedStateWeight;
}

std::optional<std::uint8_t> ItalyFigures::regionOf(std::string_view province) const {
    // Looked up for every municipality of the archive at start-up: by its letters, not by a search.
    const auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
    // Anything but two capital letters would index outside the table's cells, so it is turned away
    // before the look-up.
    if (province.size() != 2 || !letter(province[0]) || !letter(province[1]))
        return std::nullopt;
    const std::uint8_t region =
        regionByLetters[std::size_t(province[0] - 'A') * 26 + std::size_t(province[1] - 'A')];
    if (region == NoRegionHere)
        return std::nullopt;
    return region;
}

ItalyFigures parseItalyFigures(const ItalyFigureTexts& texts) {
    ItalyFigures figures;
    readAges(figures, texts.ages);
    readCountries(figures, texts.countries);
    readHandovers(figures, texts.handovers);
    readRegions(figures, texts.regions);
    readMobile(figures, texts.mobile);
    readAbroad(figures, texts.abroad);
    // This day and the first year demanded by readBirths belong together: births are added from
    // the day after it, 1 January 2020. A newer ages.tsv means changing both.
    figures.countedOn = DaysFromCivil(2019, 12, 31);
    readBirths(figures, texts.births);
    readMortality(figures, texts.mortality);
    return figures;
}

const ItalyFigures& italyFigures() {
    // A local static is initialised on the first call, once even if several threads arrive
    // together, and the reference stays valid until the program ends.
    static const ItalyFigures figures =
        parseItalyFigures({agesTsv, countriesTsv, stateHandoversTsv, regionsTsv, mobilePrefixesTsv,
                           abroadAgesTsv, birthsTsv, mortalityTsv});
    return figures;
}
