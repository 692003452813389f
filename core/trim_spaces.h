#pragma once

#include <string_view>

// The text without its leading and trailing spaces; only spaces, as the classic Trim removes
// them (a tab stays).
inline std::u16string_view trimSpaces(std::u16string_view text) {
    const auto first = text.find_first_not_of(u' ');
    if (first == std::u16string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}
