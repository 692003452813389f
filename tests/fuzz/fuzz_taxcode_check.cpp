#include "fuzz_input.h"

#include "core/omocode.h"
#include "core/taxcode_check.h"
#include "core/taxcode_set.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

bool before(const DateValue& a, const DateValue& b) {
    return a.year != b.year     ? a.year < b.year
           : a.month != b.month ? a.month < b.month
                                : a.day < b.day;
}

// Places whose code ends in an even digit existed from 1950 to 2010; the others never did.
class EvenPlaces : public PlaceRegister {
public:
    std::optional<Place> find(std::string_view code) const override {
        if (code.size() != 4 || (code[3] - '0') % 2 != 0)
            return std::nullopt;
        return Place{"Somewhere", "XX", code[0] == 'Z'};
    }
    bool existedOn(std::string_view code, const DateValue& date) const override {
        FUZZ_CHECK(find(code).has_value());
        return !before(date, {1950, 1, 1}) && before(date, {2010, 1, 1});
    }
    bool existedAfter(std::string_view code, const DateValue& date,
                      const DateValue& today) const override {
        FUZZ_CHECK(find(code).has_value());
        return before(date, {1950, 1, 1}) && !before(today, {1950, 1, 1});
    }
};

} // namespace

// Input: today's year (two bytes, little-endian, from 1900), then one code as given and, after a
// "|", the row's fields split by "|": surname, given name, birth date, sex, cadastral code.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const DateValue today{1900 + (data[0] | data[1] << 8) % 300, 6, 15};
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::size_t bar = text.find('|');
    const std::string_view input = text.substr(0, bar);
    const EvenPlaces places;

    CodeCheck check = checkTaxCode(input, today, places);
    FUZZ_CHECK(check.provisional ||
               check.read == (check.fault == CodeFault::None || check.fault >= CodeFault::Date));
    FUZZ_CHECK(!check.provisional || (!check.read && check.notes == NoteProvisional));
    FUZZ_CHECK(check.dateCount >= 0 && check.dateCount <= 2);
    if (check.read) {
        FUZZ_CHECK(packPlainCode(check.plain).has_value());
        FUZZ_CHECK(check.level >= 0 && check.level <= MaxOmocodeLevel);
        // A valid code in the usual order is omocode `level` of its plain code; one in another
        // order has its own check letter; one with a wrong check letter is neither.
        const bool remade = (check.notes & NoteOmocodeOrder) == 0
                                ? omocode(check.plain, check.level) == check.code
                                : check.code[15] == checkLetterOf(check.code);
        FUZZ_CHECK(check.fault != CodeFault::None || remade);
        FUZZ_CHECK(check.fault != CodeFault::Check || !remade);
    }
    if (check.fault == CodeFault::None && check.read) {
        FUZZ_CHECK(check.dateCount > 0 && check.place);
        const bool later = (check.notes & NotePlaceLater) != 0;
        for (int i = 0; i < check.dateCount; ++i) {
            const DateValue& date = check.dates[static_cast<std::size_t>(i)];
            FUZZ_CHECK(!before(today, date));
            FUZZ_CHECK(places.existedOn(check.placeCode(), date) != later);
        }
        // Its plain code reads the same, at level 0.
        const CodeCheck plain =
            checkTaxCode(std::string_view(check.plain.data(), check.plain.size()), today, places);
        FUZZ_CHECK(plain.fault == CodeFault::None && plain.level == 0 &&
                   plain.plain == check.plain && plain.notes == (check.notes & ~NoteOmocodeOrder));
    }

    std::array<std::optional<std::string_view>, 5> fields;
    std::string_view rest =
        bar == std::string_view::npos ? std::string_view() : text.substr(bar + 1);
    for (std::size_t i = 0; i < fields.size() && bar != std::string_view::npos; ++i) {
        const std::size_t next = rest.find('|');
        fields[i] = rest.substr(0, next);
        if (next == std::string_view::npos)
            break;
        rest = rest.substr(next + 1);
    }
    const CodeFault before = check.fault;
    compareFields(check, RowFields{fields[0], fields[1], fields[2], fields[3], fields[4]});
    FUZZ_CHECK(before != CodeFault::None
                   ? check.fault == before
                   : check.fault == CodeFault::None || check.fault == CodeFault::PlaceDate ||
                         check.fault >= CodeFault::Surname);
    return 0;
}
