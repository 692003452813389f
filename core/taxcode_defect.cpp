#include "core/taxcode_defect.h"

#include <algorithm>

namespace {

constexpr std::string_view MonthsOutside = "FGIJKNOQUVWXYZ";
// Letters that stand for no digit: in a digit place they are out of place at any omocode level.
constexpr std::string_view NoDigitLetters = "ABCDEFGHIJKOWXYZ";
constexpr std::string_view LettersAndDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int FemaleDayShift = 40;

// Choices from 21 bits at a time: three of them from one 64-bit draw, each off uniform by at most
// n / 2^21.
class Choices {
public:
    explicit Choices(std::uint64_t bits) : bits_(bits) {}
    std::size_t among(std::size_t n) {
        const std::uint64_t chunk = bits_ & 0x1fffff;
        bits_ >>= 21;
        return static_cast<std::size_t>((chunk * n) >> 21);
    }

private:
    std::uint64_t bits_;
};

bool isDigitPlace(std::size_t place) {
    return std::find(OmocodePlaces.begin(), OmocodePlaces.end(), place) != OmocodePlaces.end();
}

// A capital letter other than `other`.
char otherLetter(char other, Choices& choices) {
    const auto letter = static_cast<char>('A' + choices.among(25));
    return letter >= other ? static_cast<char>(letter + 1) : letter;
}

void writeDay(TaxCodeBytes& code, int day) {
    code[9] = static_cast<char>('0' + day / 10);
    code[10] = static_cast<char>('0' + day % 10);
}

int dayOf(const TaxCodeBytes& code) {
    return (code[9] - '0') * 10 + (code[10] - '0');
}

DefectiveCode whole(const TaxCodeBytes& code) {
    DefectiveCode out;
    std::copy(code.begin(), code.end(), out.bytes.begin());
    out.size = static_cast<std::uint8_t>(code.size());
    return out;
}

DefectiveCode withLength(const TaxCodeBytes& code, Choices& choices) {
    DefectiveCode out;
    const bool longer = choices.among(2) == 1;
    const std::size_t at = choices.among(longer ? 17 : 16);
    std::size_t size = 0;
    for (std::size_t i = 0; i <= code.size(); ++i) {
        if (longer && i == at)
            out.bytes[size++] = LettersAndDigits[choices.among(LettersAndDigits.size())];
        if (i < code.size() && !(!longer && i == at))
            out.bytes[size++] = code[i];
    }
    out.size = static_cast<std::uint8_t>(size);
    return out;
}

} // namespace

std::string_view defectWord(CodeDefect defect) {
    switch (defect) {
    case CodeDefect::None:
        return "";
    case CodeDefect::Check:
        return "check";
    case CodeDefect::Month:
        return "month";
    case CodeDefect::Day:
        return "day";
    case CodeDefect::Date:
        return "date";
    case CodeDefect::Place:
        return "place";
    case CodeDefect::PlaceDate:
        return "place-date";
    case CodeDefect::PlaceLater:
        return "place-later";
    case CodeDefect::Surname:
        return "surname";
    case CodeDefect::GivenName:
        return "given-name";
    case CodeDefect::Sex:
        return "sex";
    case CodeDefect::Length:
        return "length";
    case CodeDefect::Character:
        return "character";
    }
    return "";
}

DefectiveCode withDefect(const TaxCodeBytes& plain, CodeDefect defect, std::uint64_t bits,
                         std::string_view placeCode) {
    Choices choices(bits);
    TaxCodeBytes code = plain;
    const bool female = dayOf(plain) > FemaleDayShift;
    switch (defect) {
    case CodeDefect::None:
        return whole(code);
    case CodeDefect::Check:
        code[15] = otherLetter(code[15], choices);
        return whole(code);
    case CodeDefect::Length:
        return withLength(code, choices);
    case CodeDefect::Month:
        code[8] = MonthsOutside[choices.among(MonthsOutside.size())];
        break;
    case CodeDefect::Day: {
        // 00, 32 to 40, 72 to 99: 38 days no one is born on.
        const auto value = static_cast<int>(choices.among(38));
        writeDay(code, value == 0 ? 0 : value <= 9 ? 31 + value : 62 + value);
        break;
    }
    case CodeDefect::Date: {
        // Days past the end of a short month: none is a date in any year.
        static constexpr std::array<std::pair<char, int>, 6> Missing{
            {{'B', 30}, {'B', 31}, {'D', 31}, {'H', 31}, {'P', 31}, {'S', 31}}};
        const auto& [month, day] = Missing[choices.among(Missing.size())];
        code[8] = month;
        writeDay(code, day + (female ? FemaleDayShift : 0));
        break;
    }
    case CodeDefect::Place:
    case CodeDefect::PlaceDate:
    case CodeDefect::PlaceLater:
        std::copy_n(placeCode.begin(), std::min<std::size_t>(placeCode.size(), 4),
                    code.begin() + 11);
        break;
    case CodeDefect::Surname:
    case CodeDefect::GivenName: {
        const std::size_t at = (defect == CodeDefect::Surname ? 0 : 3) + choices.among(3);
        code[at] = otherLetter(code[at], choices);
        break;
    }
    case CodeDefect::Sex:
        writeDay(code, dayOf(plain) + (female ? -FemaleDayShift : FemaleDayShift));
        break;
    case CodeDefect::Character: {
        const std::size_t at = choices.among(15);
        code[at] = isDigitPlace(at) ? NoDigitLetters[choices.among(NoDigitLetters.size())]
                                    : static_cast<char>('0' + choices.among(10));
        break;
    }
    }
    code[15] = checkLetterOf(code);
    return whole(code);
}
