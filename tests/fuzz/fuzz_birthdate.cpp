#include "fuzz_input.h"

#include "core/birthdate.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The accepted form, read without the code under test: d/m/yyyy with one or two digits for day
// and month, exactly four for the year from 0100, naming a real Gregorian date.
std::optional<DateValue> Reference(std::u16string_view text) {
    int numbers[3] = {};
    std::size_t pos = 0;
    for (int part = 0; part < 3; ++part) {
        const std::size_t start = pos;
        while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
            // Past four digits the run is refused anyway; stop before the number overflows.
            if (pos - start < 4) {
                numbers[part] = numbers[part] * 10 + (text[pos] - u'0');
            }
            ++pos;
        }
        const std::size_t digits = pos - start;
        if (part < 2 ? (digits < 1 || digits > 2) : digits != 4) {
            return std::nullopt;
        }
        if (part < 2) {
            if (pos == text.size() || text[pos] != u'/') {
                return std::nullopt;
            }
            ++pos;
        }
    }
    if (pos != text.size() || numbers[2] < 100) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year{numbers[2]},
                                           std::chrono::month{static_cast<unsigned>(numbers[1])},
                                           std::chrono::day{static_cast<unsigned>(numbers[0])}};
    if (!date.ok()) {
        return std::nullopt;
    }
    return DateValue{numbers[2], numbers[1], numbers[0]};
}

void Check(std::u16string_view text) {
    const std::optional<DateValue> read = ReadDate(text);
    FUZZ_CHECK(IsDate(text) == read.has_value());
    FUZZ_CHECK(read == Reference(text));
    if (!read) {
        FUZZ_CHECK(ToDate(text) == (DateValue{0, 0, 0}));
        return;
    }
    FUZZ_CHECK(ToDate(text) == *read);

    // The text the program writes for that date reads back as the same date, and writing that
    // again gives the same text.
    const std::u16string written = BirthDateText(read->day, read->month, read->year);
    const std::optional<DateValue> again = ReadDate(written);
    FUZZ_CHECK(again == read);
    FUZZ_CHECK(BirthDateText(again->day, again->month, again->year) == written);
    // No leading zeros in day and month; the year always in four digits.
    const std::size_t first = written.find(u'/');
    const std::size_t second = written.find(u'/', first + 1);
    FUZZ_CHECK(written[0] != u'0' && written[first + 1] != u'0');
    FUZZ_CHECK(written.size() - second - 1 == 4);
}

} // namespace

// The input is tried twice: one code unit per byte, so that seeds are plain text, and as UTF-16LE.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Check(ByteUnits(data, size));
    Check(Utf16Units(data, size));
    return 0;
}
