#include "fuzz_input.h"

#include "core/taxcode.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

bool IsUpperLetter(char16_t c) {
    return c >= u'A' && c <= u'Z';
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// The published check character of a code whose first 15 units are letters and digits: odd
// places (from 1) by the odd table, even places by their digit or letter value.
char16_t PublishedCheck(std::u16string_view code) {
    constexpr std::array<int, 10> oddDigits = {1, 0, 5, 7, 9, 13, 15, 17, 19, 21};
    constexpr std::array<int, 26> oddLetters = {1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                                                20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
    int sum = 0;
    for (std::size_t i = 0; i < 15; ++i) {
        const char16_t c = code[i];
        const int index = IsDigit(c) ? c - u'0' : c - u'A';
        sum += i % 2 == 0 ? (IsDigit(c) ? oddDigits[index] : oddLetters[index]) : index;
    }
    return static_cast<char16_t>(u'A' + sum % 26);
}

} // namespace

// Input: year, month and day as three little-endian int32, then UTF-16LE text that "|" splits into
// surname, given name, sex and cadastral code (the last takes any further "|").
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const DateValue date{Int32At(data, size, 0), Int32At(data, size, 4), Int32At(data, size, 8)};
    const std::u16string text = size > 12 ? Utf16Units(data + 12, size - 12) : std::u16string();
    std::u16string_view rest = text;
    std::array<std::u16string_view, 4> fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::size_t bar = i + 1 < fields.size() ? rest.find(u'|') : std::u16string_view::npos;
        fields[i] = rest.substr(0, bar);
        rest = bar == std::u16string_view::npos ? std::u16string_view() : rest.substr(bar + 1);
    }
    const auto [cognome, nome, sesso, provincia] = fields;

    const std::u16string code = CalcoloCodFis(cognome, nome, date, sesso, provincia);
    FUZZ_CHECK(code == CalcoloCodFis(cognome, nome, date, sesso, provincia));

    // Three units of the surname, three of the given name, the year's last two digits.
    FUZZ_CHECK(code.size() >= 8 + provincia.size() + 1);
    for (std::size_t i = 0; i < 6; ++i) {
        FUZZ_CHECK(IsUpperLetter(code[i]));
    }
    const long long magnitude = date.year < 0 ? -static_cast<long long>(date.year) : date.year;
    FUZZ_CHECK(code[6] == u'0' + magnitude / 10 % 10 && code[7] == u'0' + magnitude % 10);

    // The cadastral code unchanged before the check letter, whatever it holds.
    const std::size_t head = code.size() - provincia.size() - 1;
    FUZZ_CHECK(std::u16string_view(code).substr(head, provincia.size()) == provincia);
    FUZZ_CHECK(IsUpperLetter(code.back()));

    const bool monthInRange = date.month >= 1 && date.month <= 12;
    if (monthInRange) {
        FUZZ_CHECK(code[8] == std::u16string_view(u"ABCDEHLMPRST")[date.month - 1]);
    }
    if (monthInRange && date.day >= 1 && date.day <= 59) {
        FUZZ_CHECK(code.size() == 11 + provincia.size() + 1);
    }

    // A code made only of letters and digits carries the published check character.
    if (code.size() == 16) {
        bool plain = true;
        for (std::size_t i = 0; i < 15; ++i) {
            plain = plain && (IsUpperLetter(code[i]) || IsDigit(code[i]));
        }
        if (plain) {
            FUZZ_CHECK(code[15] == PublishedCheck(code));
        }
    }
    return 0;
}
