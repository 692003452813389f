#include "generator/italy_generations.h"

#include "generator/list_rows.h"
#include "generator/text_split.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace {

constexpr int EldersUntil = 1945;
constexpr int FirstNewborn = 1999;
constexpr int LastNewborn = 2022;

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

} // namespace

GenerationMix generationMix(int year) {
    if (year <= EldersUntil)
        return {1, 0, 0};
    if (year < FirstNewborn) {
        const double later = double(year - EldersUntil) / (FirstNewborn - EldersUntil);
        return {1 - later, later, 0};
    }
    if (year < LastNewborn) {
        const double later = double(year - FirstNewborn) / (LastNewborn - FirstNewborn);
        return {0, 1 - later, later};
    }
    return {0, 0, 1};
}

void weighByGeneration(NameList& list, std::string_view newborn, std::string_view recent,
                       char sex) {
    const std::string newbornWhat =
        sex == 'F' ? "newborn_names_female.tsv" : "newborn_names_male.tsv";
    const auto newbornRows = listRows(newborn, "name\tcount", newbornWhat);
    // The keys are views of the list's own names or of the texts read: the list has room for every
    // line of both files first, so its names never move while the index lives.
    list.names.reserve(list.names.size() + newbornRows.size() +
                       static_cast<std::size_t>(std::count(recent.begin(), recent.end(), '\n')));
    std::unordered_map<std::string_view, std::size_t> index;
    index.reserve(list.names.capacity());
    for (std::size_t i = 0; i < list.names.size(); ++i)
        index.emplace(list.names[i].utf8, i);
    const auto at = [&](std::string_view text, std::string_view what, std::size_t line) {
        const auto [found, added] = index.emplace(text, list.names.size());
        if (added)
            list.names.push_back(parseName(text, what, line));
        return found->second;
    };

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
    std::vector<std::pair<std::size_t, double>> of2022;
    double share2022 = 0;
    const auto recentRows = listRows(recent, "sex\tname\tpercent", "recent_names.tsv");
    for (std::size_t i = 0; i < recentRows.size(); ++i) {
        if (recentRows[i][0] != "F" && recentRows[i][0] != "M")
            refuseListLine("recent_names.tsv", i + 2, "a sex other than F or M");
        if (recentRows[i][0][0] != sex)
            continue;
        const double percent = positive(recentRows[i][2], "recent_names.tsv", i + 2) / 100;
        of2022.emplace_back(at(recentRows[i][1], "recent_names.tsv", i + 2), percent);
        share2022 += percent;
    }
    if (eldersTotal <= 0 || total1999 <= 0 || share2022 >= 1)
        refuseListLine(newbornWhat, 1, "no names, or the recent names' shares reach 100 %");

    list.byDecade.clear();
    for (int decade = 0; decade < NameDecades; ++decade) {
        const GenerationMix mix = generationMix(FirstNameDecade + 10 * decade + 5);
        std::vector<double> share(list.names.size(), 0.0);
        for (std::size_t i = 0; i < elders.size(); ++i)
            share[i] += mix.elders * elders[i] / eldersTotal;
        const double like1999 = mix.newborn1999 + mix.newborn2022 * (1 - share2022);
        for (const auto& [i, count] : of1999)
            share[i] += like1999 * count / total1999;
        for (const auto& [i, percent] : of2022)
            share[i] += mix.newborn2022 * percent;
        // Whole weights adding up to about 2^30, within the alias table's 2^32.
        std::vector<std::uint32_t> weights;
        weights.reserve(share.size());
        for (const double s : share)
            weights.push_back(static_cast<std::uint32_t>(std::llround(s * 1073741824.0)));
        list.byDecade.emplace_back(weights);
    }
}
