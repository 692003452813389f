#include "core/iban.h"

#include <array>
#include <cstdint>

namespace {

// The values of the characters in odd places, for 0-9 and A-Z alike (A and 0 share a value).
constexpr std::array<int, 26> OddValues{1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                                        20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};

int rank(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c - 'A';
}

// The number of a character in an IBAN's arithmetic: a digit its value, a letter 10 to 35.
int ibanValue(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c - 'A' + 10;
}

// The remainder of the digits of text after those of remainder, reduced once it nears 2^64 / 100.
std::uint64_t mod97(std::uint64_t remainder, std::string_view text) {
    for (const char c : text) {
        const int value = ibanValue(c);
        remainder = (value >= 10 ? remainder * 100 : remainder * 10) + static_cast<unsigned>(value);
        if (remainder >= (std::uint64_t{1} << 56))
            remainder %= 97;
    }
    return remainder % 97;
}

} // namespace

char italianCin(std::string_view abiCabAccount) {
    int sum = 0;
    for (std::size_t i = 0; i < abiCabAccount.size(); ++i) {
        const int r = rank(abiCabAccount[i]);
        sum += i % 2 == 0 ? OddValues[static_cast<std::size_t>(r)] : r;
    }
    return static_cast<char>('A' + sum % 26);
}

int ibanCheckDigits(std::string_view country, std::string_view bban) {
    std::uint64_t remainder = mod97(0, bban);
    remainder = mod97(remainder, country);
    remainder = mod97(remainder, "00");
    return 98 - static_cast<int>(remainder);
}
