#pragma once

#include <string_view>

namespace trim_detail {
template <typename Char> std::basic_string_view<Char> trim(std::basic_string_view<Char> text) {
    const auto first = text.find_first_not_of(Char(' '));
    if (first == std::basic_string_view<Char>::npos)
        return {};
    return text.substr(first, text.find_last_not_of(Char(' ')) - first + 1);
}
} // namespace trim_detail

// The text without its leading and trailing spaces; only spaces, as the classic Trim removes
// them (a tab stays). In UTF-16, and in UTF-8, where a space is one byte of its own.
inline std::u16string_view trimSpaces(std::u16string_view text) {
    return trim_detail::trim(text);
}
inline std::string_view trimSpaces(std::string_view text) {
    return trim_detail::trim(text);
}
