#include "core/birthdate.h"

#include "core/decimal_text.h"

#include <cstddef>

namespace {

constexpr char16_t kSeparator = u'/';
constexpr int kFirstYear = 100;
constexpr int kLastYear = 9999;

// Reads a run of minDigits to maxDigits ASCII digits at pos and moves pos past it.
std::optional<int> ReadNumber(std::u16string_view text, std::size_t& pos, int minDigits,
                              int maxDigits) {
    int value = 0;
    int digits = 0;
    while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
        if (++digits > maxDigits) {
            return std::nullopt;
        }
        value = value * 10 + (text[pos] - u'0');
        ++pos;
    }
    if (digits < minDigits) {
        return std::nullopt;
    }
    return value;
}

bool ReadSeparator(std::u16string_view text, std::size_t& pos) {
    if (pos < text.size() && text[pos] == kSeparator) {
        ++pos;
        return true;
    }
    return false;
}

} // namespace

std::optional<DateValue> ReadDate(std::u16string_view text) {
    std::size_t pos = 0;
    const std::optional<int> day = ReadNumber(text, pos, 1, 2);
    if (!day || !ReadSeparator(text, pos)) {
        return std::nullopt;
    }
    const std::optional<int> month = ReadNumber(text, pos, 1, 2);
    if (!month || !ReadSeparator(text, pos)) {
        return std::nullopt;
    }
    const std::optional<int> year = ReadNumber(text, pos, 4, 4);
    if (!year || pos != text.size()) {
        return std::nullopt;
    }
    if (*year < kFirstYear || *year > kLastYear || !IsRealDate(*year, *month, *day)) {
        return std::nullopt;
    }
    return DateValue{*year, *month, *day};
}

bool IsDate(std::u16string_view text) {
    return ReadDate(text).has_value();
}

DateValue ToDate(std::u16string_view text) {
    return ReadDate(text).value_or(DateValue{0, 0, 0});
}

std::u16string BirthDateText(int day, int month, int year) {
    std::u16string text;
    text.reserve(10);
    AppendDecimal(text, day, 1);
    text.push_back(kSeparator);
    AppendDecimal(text, month, 1);
    text.push_back(kSeparator);
    AppendDecimal(text, year, 4);
    return text;
}
