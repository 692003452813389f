#pragma once

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

// The parts of text between separators, as views of it: one part more than there are separators.
// The parts are counted first, so the vector is allocated once: the lists compiled in are split
// into thousands of lines and fields before the first person.
inline std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    parts.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), separator)) + 1);
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

// The same for one line of a few fields, into parts without allocating: returns how many parts
// the line has, of which the first parts.size() are filled.
template <std::size_t N>
std::size_t splitFields(std::string_view text, char separator,
                        std::array<std::string_view, N>& parts) {
    for (std::size_t count = 0;; ++count) {
        const std::size_t at = text.find(separator);
        if (count < N)
            parts[count] = text.substr(0, at);
        if (at == std::string_view::npos)
            return count + 1;
        text.remove_prefix(at + 1);
    }
}
