#include "generator/italy_regions.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

namespace {

[[noreturn]] void refuse(std::size_t line, const std::string& why) {
    throw std::runtime_error("surnames_regional.tsv:" + std::to_string(line) + ": " + why);
}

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

    std::vector<std::vector<double>> weights(regions.size());
    for (auto& region : weights) {
        region.reserve(surnames.names.size());
        for (const NameList::Name& name : surnames.names)
            region.push_back(name.weight);
    }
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
        if (used == 0 || used != fields[2].size() || !(factor > 0) || factor > 1000)
            refuse(i + 1, "the factor '" + std::string(fields[2]) + "' is not a positive number");
        weights[std::size_t(region - regions.begin())][name->second] *= factor;
    }
    surnames.byRegion.clear();
    for (const std::vector<double>& region : weights) {
        double total = 0;
        for (const double w : region)
            total += w;
        // Whole weights adding up to about 2^31, within the alias table's 2^32.
        std::vector<std::uint32_t> whole;
        whole.reserve(region.size());
        for (const double w : region)
            whole.push_back(static_cast<std::uint32_t>(std::llround(w / total * 2147483648.0)));
        surnames.byRegion.emplace_back(whole);
    }
}
