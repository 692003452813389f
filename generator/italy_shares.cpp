#include "generator/italy_shares.h"

#include "generator/italy_person.h"
#include "generator/name_texts.h"

#include <stdexcept>
#include <string>

std::optional<std::uint32_t> parsePercent(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() || whole.size() > 3 || fraction.size() > 4 ||
        (point != std::string_view::npos && fraction.empty()))
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : whole) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    std::uint32_t scale = 10'000;
    value *= scale;
    for (const char c : fraction) {
        if (c < '0' || c > '9')
            return std::nullopt;
        scale /= 10;
        value += static_cast<std::uint32_t>(c - '0') * scale;
    }
    if (value > ShareScale)
        return std::nullopt;
    return value;
}

ItalyShares parseItalyShares(std::string_view tsv) {
    std::optional<std::uint32_t> abroad;
    std::optional<std::uint32_t> sameRegion;
    bool header = true;
    while (!tsv.empty()) {
        const std::size_t end = tsv.find('\n');
        const std::string_view line = tsv.substr(0, end);
        tsv.remove_prefix(end == std::string_view::npos ? tsv.size() : end + 1);
        const std::size_t first = line.find('\t');
        const std::size_t second =
            first == std::string_view::npos ? first : line.find('\t', first + 1);
        if (second == std::string_view::npos)
            throw std::runtime_error("shares.tsv: a line without share, percent and source");
        const std::string_view name = line.substr(0, first);
        const std::string_view percent = line.substr(first + 1, second - first - 1);
        if (header) {
            if (name != "share" || percent != "percent")
                throw std::runtime_error("shares.tsv: the header is not share, percent, source");
            header = false;
            continue;
        }
        const auto value = parsePercent(percent);
        if (!value)
            throw std::runtime_error("shares.tsv: " + std::string(name) + " is no percentage");
        if (name == "abroad")
            abroad = value;
        else if (name == "same_region")
            sameRegion = value;
    }
    if (!abroad || !sameRegion)
        throw std::runtime_error("shares.tsv: no share born abroad, or none of same_region");
    return {*abroad, *sameRegion};
}

const ItalyShares& defaultItalyShares() {
    static const ItalyShares shares = parseItalyShares(sharesTsv);
    return shares;
}
