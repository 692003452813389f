/*
 * Turns three sources of name frequencies into weighted draws for one sex. weighByGeneration
 * resolves names to positions in the shared list, appending those that only the newborn or yearly
 * rows bring, and expresses each source as shares over those positions. All rows are read before
 * the first draw is built, so every draw spans the same finished list. The draws then go into
 * byGeneration with the blended decades first and the listed years after them, the order from
 * which NameList::forYear computes a position.
 */
#include "generator/italy_generations.h"

#include "generator/list_rows.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr int EldersUntil = 1945;
constexpr int Newborn1999 = 1999;
constexpr std::string_view ByYearName = "names_by_year.tsv";

// The whole field has to be consumed: for "12x" stod stops after 2 of 3 characters, and the field
// is refused. Writing the test as !(value > 0) also catches NaN, which compares false with
// everything, and the upper bound catches infinity.
double positive(std::string_view text, std::string_view what, std::size_t line) {
    std::size_t used = 0;
    double value = 0;
    try {
        value = std::stod(std::string(text), &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || !(value > 0) || value > 1e8)
        refuseListLine(what, line, quotedText(text) + " is not a positive number");
    return value;
}

// At most four digits are accepted, so the sum cannot overflow; a field that fails the test leaves
// year at 0 and is refused below.
int yearOf(std::string_view text, std::size_t line) {
    const bool digits =
        !text.empty() && text.size() <= 4 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    int year = 0;
    for (const char c : digits ? text : std::string_view())
        year = year * 10 + (c - '0');
    if (!digits || year < FirstNameDecade)
        refuseListLine(ByYearName, line, quotedText(text) + " is not a year from 1900 on");
    return year;
}

// Whole weights adding up to about 2^30, within the alias table's 2^32.
AliasTable drawOf(const std::vector<double>& share) {
    std::vector<std::uint32_t> weights;
    weights.reserve(share.size());
    // A share of 0.01 becomes 10,737,418. A share under half of 2^-30 rounds to 0.
    for (const double s : share)
        weights.push_back(static_cast<std::uint32_t>(std::llround(s * 1073741824.0)));
    return AliasTable(weights);
}

} // namespace

// The newborn share grows in a straight line over the 54 years between the two bounds: for 1965 it
// is 20/54, about 0.37, which leaves about 0.63 to the elders.
GenerationMix generationMix(int year) {
    if (year <= EldersUntil)
        return {1, 0};
    if (year < Newborn1999) {
        const double later = double(year - EldersUntil) / (Newborn1999 - EldersUntil);
        return {1 - later, later};
    }
    return {0, 1};
}

void weighByGeneration(NameList& list, std::string_view newborn, std::string_view byYear,
                       char sex) {
    const std::string newbornWhat =
        sex == 'F' ? "newborn_names_female.tsv" : "newborn_names_male.tsv";
    const auto newbornRows = listRows(newborn, "name\tcount", newbornWhat);
    const auto yearRows = listRows(byYear, "year\tsex\tname\tpercent", ByYearName);
    // The keys are views of the list's own names or of the texts read: the list has room for every
    // line of both files first, so its names never move while the index lives.
    list.names.reserve(list.names.size() + newbornRows.size() + yearRows.size());
    std::unordered_map<std::string_view, std::size_t> index;
    index.reserve(list.names.capacity());
    // emplace keeps the first position of a name that the list holds twice, so newborn and yearly
    // shares go to that entry, while both entries keep their own weight among the elders.
    for (std::size_t i = 0; i < list.names.size(); ++i)
        index.emplace(list.names[i].utf8, i);
    const auto at = [&](std::string_view text, std::string_view what, std::size_t line) {
        const auto [found, added] = index.emplace(text, list.names.size());
        if (added)
            list.names.push_back(parseName(text, what, line));
        return found->second;
    };

    // Taken before the newborn rows add names, so elders covers just the names the list came with;
    // those appended later have no part in the elders' share.
    std::vector<double> elders(list.names.size());
    double eldersTotal = 0;
    for (std::size_t i = 0; i < list.names.size(); ++i) {
        elders[i] = list.names[i].weight;
        eldersTotal += elders[i];
    }
    std::vector<std::pair<std::size_t, double>> of1999;
    double total1999 = 0;
    for (std::size_t i = 0; i < newbornRows.size(); ++i) {
        const double count = positive(newbornRows[i][1], newbornWhat, i + 2);
        of1999.emplace_back(at(newbornRows[i][0], newbornWhat, i + 2), count);
        total1999 += count;
    }
    // Both totals are divisors in the decade blends below.
    if (eldersTotal <= 0 || total1999 <= 0)
        refuseListLine(newbornWhat, 1, "no names");

    // Each year's listed names of this sex, the years one after another.
    std::map<int, std::vector<std::pair<std::size_t, double>>> listed;
    int lastYear = 0;
    for (std::size_t i = 0; i < yearRows.size(); ++i) {
        const std::size_t line = i + 2;
        const int year = yearOf(yearRows[i][0], line);
        // Checked before rows of the other sex are skipped, so the order holds for the file as a
        // whole. Equal years pass, as one year has many rows.
        if (year < lastYear)
            refuseListLine(ByYearName, line, "a year before the line above's");
        lastYear = year;
        if (yearRows[i][1] != "F" && yearRows[i][1] != "M")
            refuseListLine(ByYearName, line, "a sex other than F or M");
        if (yearRows[i][1][0] != sex)
            continue;
        const double percent = positive(yearRows[i][3], ByYearName, line);
        auto& names = listed[year];
        const std::size_t name = at(yearRows[i][2], ByYearName, line);
        if (std::any_of(names.begin(), names.end(), [&](const auto& n) { return n.first == name; }))
            refuseListLine(ByYearName, line, quotedText(yearRows[i][2]) + " twice in one year");
        names.emplace_back(name, percent / 100);
    }
    if (listed.empty())
        refuseListLine(ByYearName, 1, std::string("no names of sex ") + sex);
    const int firstYear = listed.begin()->first;
    // The years are distinct keys, so their span equals their number just when none is missing:
    // 1999 and 2001 alone span 3 years but count 2. A gap would shift every later draw away from
    // the place forYear computes for it.
    if (listed.rbegin()->first - firstYear + 1 != static_cast<int>(listed.size()))
        refuseListLine(ByYearName, 1, std::string("a year without names of sex ") + sex);

    list.byGeneration.clear();
    list.firstListedYear = firstYear;
    // With 1999 as the first listed year there are ten decades, blended for 1905, 1915 and so on
    // to 1995; those up to 1945 come out as elders alone.
    for (int decade = 0; decade < decadesBefore(firstYear); ++decade) {
        const GenerationMix mix = generationMix(FirstNameDecade + 10 * decade + 5);
        std::vector<double> share(list.names.size(), 0.0);
        for (std::size_t i = 0; i < elders.size(); ++i)
            share[i] += mix.elders * elders[i] / eldersTotal;
        for (const auto& [i, count] : of1999)
            share[i] += mix.newborn1999 * count / total1999;
        list.byGeneration.push_back(drawOf(share));
    }
    // Listed names keep their published share, and what remains is divided among the unlisted
    // names of 1999 by count. If the listed ones reach 0.6 and the tail counts 500 births, a tail
    // name with 200 gets 0.4 * 200 / 500 = 0.16.
    for (const auto& [year, names] : listed) {
        std::vector<double> share(list.names.size(), 0.0);
        std::unordered_set<std::size_t> named;
        double listedShare = 0;
        for (const auto& [i, part] : names) {
            share[i] = part;
            named.insert(i);
            listedShare += part;
        }
        double tailCount = 0;
        for (const auto& [i, count] : of1999)
            tailCount += named.count(i) ? 0 : count;
        // A listed share of 1 or more would leave nothing, or a negative share, for the tail, and
        // an empty tail would mean dividing by zero.
        if (listedShare >= 1 || tailCount <= 0)
            refuseListLine(ByYearName, 1,
                           "the names of " + std::to_string(year) +
                               " reach 100 % or leave no tail");
        for (const auto& [i, count] : of1999)
            if (!named.count(i))
                share[i] = (1 - listedShare) * count / tailCount;
        // The map yields years in ascending order, so each draw lands at the number of decades
        // plus its distance from the first year.
        list.byGeneration.push_back(drawOf(share));
    }
}
