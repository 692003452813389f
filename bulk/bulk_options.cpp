#include "bulk/bulk_options.h"

#include <sched.h>

#include <algorithm>

std::optional<std::uint64_t> parseInRange(std::string_view text, NumberRange range) {
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (range.most - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    if (value < range.least)
        return std::nullopt;
    return value;
}

std::string rangeText(NumberRange range) {
    return std::to_string(range.least) + " to " + std::to_string(range.most);
}

std::optional<Population> parsePopulation(std::string_view text) {
    if (text == "window")
        return Population::Window;
    if (text == "italy")
        return Population::Italy;
    return std::nullopt;
}

std::optional<YearRange> parseYearRange(std::string_view text, int lastYear) {
    if (text.size() != 9 || text[4] != '-')
        return std::nullopt;
    const auto from = parseInRange(text.substr(0, 4), {0, 9999});
    const auto to = parseInRange(text.substr(5), {0, 9999});
    if (!from || !to || *from < FirstBirthYear || *to > std::uint64_t(lastYear) || *from > *to)
        return std::nullopt;
    return YearRange{static_cast<int>(*from), static_cast<int>(*to)};
}

std::optional<AgeRange> parseAgeRange(std::string_view text) {
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    const NumberRange ages{0, OldestAge};
    const auto youngest = parseInRange(text.substr(0, dash), ages);
    const auto oldest = parseInRange(text.substr(dash + 1), ages);
    if (!youngest || !oldest || *youngest > *oldest || text.size() - dash - 1 > 3 || dash > 3)
        return std::nullopt;
    return AgeRange{static_cast<int>(*youngest), static_cast<int>(*oldest)};
}

int availableJobs() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return std::clamp(CPU_COUNT(&set), 1, MaxJobs);
}
