/*
 * Reads a table of region, surname and factor and gives each region a second draw that makes its
 * typical surnames more frequent. A person's surname then comes from the region's extra draw with
 * the share extraBelow, otherwise from the national one. The first malformed line ends the work
 * with an exception naming it.
 */
#include "generator/italy_regions.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

namespace {

[[noreturn]] void refuse(std::size_t line, const std::string& why) {
    throw std::runtime_error("surnames_regional.tsv:" + std::to_string(line) + ": " + why);
}

// The parts are views into text, which must outlive them; empty parts are kept.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

} // namespace

// The surnames must be filled in beforehand. A refused text leaves them unchanged, since byRegion
// is cleared only after the last line is read.
void weighByRegion(NameList& surnames, std::string_view regional,
                   const std::vector<std::string>& regions) {
    if (regional.empty() || regional.back() != '\n')
        refuse(1, "no line end at the end");
    regional.remove_suffix(1);
    const auto lines = split(regional, '\n');
    if (lines.front() != "region\tname\tfactor")
        refuse(1, "the header is not region, name, factor");
    std::unordered_map<std::string_view, std::size_t> index;
    for (std::size_t i = 0; i < surnames.names.size(); ++i)
        index.emplace(surnames.names[i].utf8, i);

    // Per region, the surnames with a factor and their extra weight, weight * (factor - 1).
    std::vector<std::vector<std::pair<std::uint32_t, double>>> extra(regions.size());
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto fields = split(lines[i], '\t');
        if (fields.size() != 3)
            refuse(i + 1, "not a region, a name and a factor");
        const auto region = std::find(regions.begin(), regions.end(), fields[0]);
        if (region == regions.end())
            refuse(i + 1, "no region " + std::string(fields[0]));
        const auto name = index.find(fields[1]);
        if (name == index.end())
            refuse(i + 1, "no surname " + std::string(fields[1]) + " in surnames.tsv");
        std::size_t used = 0;
        double factor = 0;
        try {
            factor = std::stod(std::string(fields[2]), &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // Refuses trailing characters such as "2x", and NaN too, which fails every comparison.
        if (used == 0 || used != fields[2].size() || !(factor > 0) || factor > 1000)
            refuse(i + 1,
                   std::string("the factor '").append(fields[2]) + "' is not a positive number");
        extra[std::size_t(region - regions.begin())].emplace_back(
            static_cast<std::uint32_t>(name->second),
            surnames.names[name->second].weight * (factor - 1));
    }
    double total = 0;
    for (const NameList::Name& name : surnames.names)
        total += name.weight;
    surnames.byRegion.clear();
    for (const auto& region : extra) {
        NameList::Regional draw;
        double added = 0;
        std::vector<double> weights;
        for (const auto& [at, weight] : region) {
            // A mixture can only add weight, so factors of 1 or less have no effect.
            if (weight <= 0)
                continue;
            draw.names.push_back(at);
            weights.push_back(weight);
            added += weight;
        }
        if (added > 0) {
            // With a total of 1000, a surname of weight 10 and factor 3 adds 20: the extra share
            // is 20/1020, and the name's chance 10/1020 + 20/1020 = 30/1020, three times its
            // weight.
            draw.extraBelow =
                static_cast<std::uint64_t>(std::llround(added / (total + added) * 4294967296.0));
            // Whole weights adding up to about 2^31, within the alias table's 2^32.
            std::vector<std::uint32_t> whole;
            for (const double w : weights)
                whole.push_back(static_cast<std::uint32_t>(std::llround(w / added * 2147483648.0)));
            draw.extra = AliasTable(whole);
        }
        // Regions without extras get an entry too, as byRegion is indexed by region number.
        surnames.byRegion.push_back(std::move(draw));
    }
}
