#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// A tax code of the standard form: 16 ASCII bytes, no terminator.
using TaxCodeBytes = std::array<char, 16>;

// The places (0-based) that hold digits in a plain code (1-based 7, 8, 10, 11, 13, 14, 15), in
// the order the registry replaces them to make an omocode: from the right.
inline constexpr std::array<std::size_t, 7> OmocodePlaces{14, 13, 12, 10, 9, 7, 6};
inline constexpr int MaxOmocodeLevel = static_cast<int>(OmocodePlaces.size());
// The letter that stands for the digit d in an omocode is OmocodeLetters[d].
inline constexpr std::string_view OmocodeLetters = "LMNPQRSTUV";

// The digit an omocode letter stands for; -1 for any other byte.
inline int omocodeDigit(char c) {
    static constexpr auto digits = [] {
        std::array<signed char, 256> table{};
        table.fill(-1);
        for (std::size_t d = 0; d < OmocodeLetters.size(); ++d)
            table[static_cast<unsigned char>(OmocodeLetters[d])] = static_cast<signed char>(d);
        return table;
    }();
    return digits[static_cast<unsigned char>(c)];
}

// The check letter of the code's first 15 bytes, by the project's one computation
// (LetteraControllo).
char checkLetterOf(const TaxCodeBytes& code);

// Omocode `level` (0 to MaxOmocodeLevel) of a plain code: its `level` rightmost digit places
// written as letters, the check letter computed again; level 0 is the plain code with its check
// letter. A place that holds no digit is left as it is.
TaxCodeBytes omocode(const TaxCodeBytes& plain, int level);
