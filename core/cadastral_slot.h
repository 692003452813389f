#pragma once

#include <string_view>

// A cadastral code's place in a table of every code there can be: a capital letter and three
// digits, 26,000 in all. -1 for a text of any other form.
inline constexpr int CadastralSlots = 26 * 1000;

inline int cadastralSlot(std::string_view code) {
    if (code.size() != 4 || code[0] < 'A' || code[0] > 'Z')
        return -1;
    int slot = code[0] - 'A';
    for (std::size_t i = 1; i < 4; ++i) {
        if (code[i] < '0' || code[i] > '9')
            return -1;
        slot = slot * 10 + (code[i] - '0');
    }
    return slot;
}
