#include "core/taxcode_check.h"

#include "core/birthdate.h"
#include "core/taxcode.h"
#include "core/utf8.h"
#include "core/vat_number.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

constexpr std::string_view MonthLetters = "ABCDEHLMPRST";
constexpr int FemaleDayShift = 40;

bool isLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The characters of bytes, a byte that starts no UTF-8 sequence counting as one; past limit the
// count stops, which is all the length test needs.
std::size_t characters(std::string_view bytes, std::size_t limit) {
    std::size_t count = 0;
    while (!bytes.empty() && count <= limit) {
        const std::size_t length = firstUtf8Sequence(bytes).length;
        bytes.remove_prefix(length > 0 ? length : 1);
        ++count;
    }
    return count;
}

// Bit i is set when place i (from 0) holds a digit in a plain code.
constexpr std::uint32_t DigitPlaces = [] {
    std::uint32_t places = 0;
    for (const std::size_t place : OmocodePlaces)
        places |= 1u << place;
    return places;
}();

bool isAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Reads the form of the code: the fault up to day, and what the code says if there is none.
CodeFault readForm(std::string_view text, CodeCheck& check) {
    const bool ascii = isAscii(text);
    if ((ascii ? text.size() : characters(text, check.code.size())) != check.code.size())
        return CodeFault::Length;
    // Sixteen characters, one at least not ASCII.
    if (!ascii)
        return CodeFault::Character;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = upper(text[i]);
        check.code[i] = c;
        const bool fits =
            (DigitPlaces >> i & 1u) != 0 ? isDigit(c) || omocodeDigit(c) >= 0 : isLetter(c);
        if (!fits)
            return CodeFault::Character;
    }
    // The registry replaces digits from the right, but the agency holds any of the 128 forms: a
    // letter left of a place that still holds its digit is only irregular.
    check.plain = check.code;
    bool digitSeen = false;
    for (const std::size_t place : OmocodePlaces) {
        const int digit = omocodeDigit(check.code[place]);
        if (digit < 0) {
            digitSeen = true;
            continue;
        }
        if (digitSeen)
            check.notes |= NoteOmocodeOrder;
        check.plain[place] = static_cast<char>('0' + digit);
        ++check.level;
    }
    check.plain[15] = checkLetterOf(check.plain);

    if (MonthLetters.find(check.code[8]) == std::string_view::npos)
        return CodeFault::Month;
    const int day = (check.plain[9] - '0') * 10 + (check.plain[10] - '0');
    if (!((day >= 1 && day <= 31) || (day >= 1 + FemaleDayShift && day <= 31 + FemaleDayShift)))
        return CodeFault::Day;
    check.female = day > FemaleDayShift;
    return CodeFault::None;
}

constexpr std::size_t ProvisionalLength = 11;

bool isProvisionalForm(std::string_view text) {
    if (text.size() != ProvisionalLength)
        return false;
    for (const char c : text) {
        if (!isDigit(c))
            return false;
    }
    return true;
}

void checkProvisional(std::string_view text, CodeCheck& check) {
    check.provisional = true;
    check.notes = NoteProvisional;
    std::copy(text.begin(), text.end(), check.code.begin());
    check.plain = check.code;
    check.plain[ProvisionalLength - 1] = vatCheckDigit(text.substr(0, ProvisionalLength - 1));
    // As a VAT number: seven digits of a serial number that is not 0, three of the office that
    // gave it (001-100 by province, 120 and 121, 888 and 999 for the agency's own), a check digit.
    const std::string_view office = text.substr(7, 3);
    if (text.substr(0, 7) == "0000000")
        check.fault = CodeFault::Character;
    else if (!((office >= "001" && office <= "100") || office == "120" || office == "121" ||
               office == "888" || office == "999"))
        check.fault = CodeFault::Place;
    else if (check.plain[ProvisionalLength - 1] != text.back())
        check.fault = CodeFault::Check;
}

// Sorts out the dates of the calendar not after today (those dates holds) by what the place was
// on each; how many of them it existed on.
int placeDates(CodeCheck& check, const DateValue& today, const PlaceRegister& places) {
    int existed = 0;
    check.candidateCount = check.dateCount;
    for (std::size_t i = 0; i < static_cast<std::size_t>(check.dateCount); ++i) {
        const DateValue& date = check.dates[i];
        check.candidates[i] = date;
        if (places.existedOn(check.placeCode(), date)) {
            check.placeThen[i] = CodeCheck::PlaceThen::Existed;
            ++existed;
        } else {
            check.placeThen[i] = places.existedAfter(check.placeCode(), date, today)
                                     ? CodeCheck::PlaceThen::Later
                                     : CodeCheck::PlaceThen::Ended;
        }
    }
    return existed;
}

// The dates shown: those on which the place existed, else those before it began.
void keepDates(CodeCheck& check, CodeCheck::PlaceThen kept) {
    check.dateCount = 0;
    for (int i = 0; i < check.candidateCount; ++i) {
        if (check.placeThen[static_cast<std::size_t>(i)] == kept)
            check.dates[static_cast<std::size_t>(check.dateCount++)] =
                check.candidates[static_cast<std::size_t>(i)];
    }
}

} // namespace

std::string_view noteWord(CodeNote note) {
    switch (note) {
    case NoteOmocodeOrder:
        return "omocode-order";
    case NotePlaceLater:
        return "place-later";
    case NoteAgencyCode:
        return "agency-code";
    case NoteProvisional:
        return "provisional";
    }
    return "?";
}

void appendNoteWords(std::string& out, std::uint8_t notes) {
    bool first = true;
    for (const CodeNote note : CodeNotes) {
        if ((notes & note) == 0)
            continue;
        if (!first)
            out += ' ';
        out += noteWord(note);
        first = false;
    }
}

std::string_view faultWord(CodeFault fault) {
    switch (fault) {
    case CodeFault::None:
        return "valid";
    case CodeFault::TooLong:
        return "too-long";
    case CodeFault::Length:
        return "length";
    case CodeFault::Character:
        return "character";
    case CodeFault::Month:
        return "month";
    case CodeFault::Day:
        return "day";
    case CodeFault::Date:
        return "date";
    case CodeFault::Future:
        return "future";
    case CodeFault::Place:
        return "place";
    case CodeFault::PlaceDate:
        return "place-date";
    case CodeFault::Check:
        return "check";
    case CodeFault::Surname:
        return "surname";
    case CodeFault::GivenName:
        return "given-name";
    case CodeFault::BirthDate:
        return "birth-date";
    case CodeFault::Sex:
        return "sex";
    case CodeFault::CadastralCode:
        return "cadastral-code";
    case CodeFault::OmocodeOrder:
        return "omocode-order";
    case CodeFault::PlaceLater:
        return "place-later";
    case CodeFault::AgencyCode:
        return "agency-code";
    case CodeFault::Provisional:
        return "provisional";
    }
    return "?";
}

std::string_view trimCode(std::string_view input) {
    // The no-break spaces, as a spreadsheet or a web page pads a value with them.
    constexpr std::string_view noBreak = "\xC2\xA0";
    constexpr std::string_view narrowNoBreak = "\xE2\x80\xAF";
    // Most codes have nothing around them.
    const auto plainFront = [](char c) {
        return c != ' ' && c != '\t' && c != '\xC2' && c != '\xE2';
    };
    const auto plainBack = [](char c) {
        return c != ' ' && c != '\t' && c != '\xA0' && c != '\xAF';
    };
    if (!input.empty() && plainFront(input.front()) && plainBack(input.back()))
        return input;
    for (;;) {
        if (!input.empty() && (input.front() == ' ' || input.front() == '\t'))
            input.remove_prefix(1);
        else if (input.starts_with(noBreak))
            input.remove_prefix(noBreak.size());
        else if (input.starts_with(narrowNoBreak))
            input.remove_prefix(narrowNoBreak.size());
        else
            break;
    }
    for (;;) {
        if (!input.empty() && (input.back() == ' ' || input.back() == '\t'))
            input.remove_suffix(1);
        else if (input.ends_with(noBreak))
            input.remove_suffix(noBreak.size());
        else if (input.ends_with(narrowNoBreak))
            input.remove_suffix(narrowNoBreak.size());
        else
            break;
    }
    return input;
}

CodeCheck checkTaxCode(std::string_view input, const DateValue& today,
                       const PlaceRegister& places) {
    CodeCheck check;
    if (input.size() > MaxCodeInput) {
        check.fault = CodeFault::TooLong;
        return check;
    }
    const std::string_view text = trimCode(input);
    if (isProvisionalForm(text)) {
        checkProvisional(text, check);
        return check;
    }
    check.fault = readForm(text, check);
    if (check.fault != CodeFault::None)
        return check;
    check.read = true;

    const int month = static_cast<int>(MonthLetters.find(check.code[8])) + 1;
    const int day =
        (check.plain[9] - '0') * 10 + (check.plain[10] - '0') - (check.female ? FemaleDayShift : 0);
    const int year = (check.plain[6] - '0') * 10 + (check.plain[7] - '0');
    int inCalendar = 0;
    int notAfterToday = 0;
    for (const int century : {1900, 2000}) {
        const DateValue date{century + year, month, day};
        if (IsRealDate(date.year, month, day)) {
            ++inCalendar;
            if (DayKey(date) <= DayKey(today))
                check.dates[static_cast<std::size_t>(notAfterToday++)] = date;
        }
    }
    check.dateCount = notAfterToday;

    check.place = places.find(check.placeCode());
    if (inCalendar == 0) {
        check.fault = CodeFault::Date;
    } else if (notAfterToday == 0) {
        check.fault = CodeFault::Future;
    } else if (!check.place) {
        check.fault = CodeFault::Place;
    } else {
        if (check.place->agency)
            check.notes |= NoteAgencyCode;
        // Usually the place existed on every date, which dates holds already.
        const int existed = placeDates(check, today, places);
        if (existed > 0 && existed < check.candidateCount)
            keepDates(check, CodeCheck::PlaceThen::Existed);
        if (existed == 0) {
            keepDates(check, CodeCheck::PlaceThen::Later);
            if (check.dateCount > 0) {
                check.notes |= NotePlaceLater;
            } else {
                check.fault = CodeFault::PlaceDate;
                check.dateCount = check.candidateCount;
                check.dates = check.candidates;
            }
        }
        if (existed > 0)
            check.place = places.placeOn(
                check.placeCode(), check.dates[static_cast<std::size_t>(check.dateCount - 1)]);
    }
    // A plain code's own check letter is the one computed for the plain code.
    const char expected = check.level == 0 ? check.plain[15] : checkLetterOf(check.code);
    if (check.fault == CodeFault::None && check.code[15] != expected)
        check.fault = CodeFault::Check;
    return check;
}

namespace {

std::optional<DateValue> readRowDate(std::string_view text) {
    if (auto iso = ReadIsoDate(text))
        return iso;
    return ReadDate(fromUtf8(text));
}

bool sameUpper(std::string_view text, std::string_view upperText) {
    if (text.size() != upperText.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (upper(text[i]) != upperText[i])
            return false;
    }
    return true;
}

// The three letters the tax code gives the surname (first) or given name, the names read as the
// registry reads them: an accented vowel counts as its plain vowel.
std::u16string nameLetters(std::string_view surname, std::string_view givenName) {
    return CalcoloCodFis(plainAccents(fromUtf8(surname)), plainAccents(fromUtf8(givenName)),
                         DateValue{2000, 1, 1}, u"M", u"")
        .substr(0, 6);
}

bool sameLetters(std::u16string_view letters, const char* code) {
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (letters[i] != static_cast<char16_t>(code[i]))
            return false;
    }
    return true;
}

} // namespace

void compareFields(CodeCheck& check, const RowFields& row) {
    // A provisional code tells nothing of its person.
    if (check.fault != CodeFault::None || !check.read)
        return;
    if (row.surname || row.givenName) {
        const std::u16string letters =
            nameLetters(row.surname.value_or(""), row.givenName.value_or(""));
        const std::u16string_view view = letters;
        if (row.surname && !sameLetters(view.substr(0, 3), check.plain.data())) {
            check.fault = CodeFault::Surname;
            return;
        }
        if (row.givenName && !sameLetters(view.substr(3, 3), check.plain.data() + 3)) {
            check.fault = CodeFault::GivenName;
            return;
        }
    }
    if (row.birthDate) {
        const std::optional<DateValue> date = readRowDate(trimCode(*row.birthDate));
        int found = -1;
        for (int i = 0; date && i < check.candidateCount; ++i) {
            if (check.candidates[static_cast<std::size_t>(i)] == *date)
                found = i;
        }
        if (found < 0) {
            check.fault = CodeFault::BirthDate;
            return;
        }
        // The row tells which of the code's dates is its person's, and so what the place was then.
        switch (check.placeThen[static_cast<std::size_t>(found)]) {
        case CodeCheck::PlaceThen::Existed:
            check.notes &= static_cast<std::uint8_t>(~NotePlaceLater);
            break;
        case CodeCheck::PlaceThen::Later:
            check.notes |= NotePlaceLater;
            break;
        case CodeCheck::PlaceThen::Ended:
            check.fault = CodeFault::PlaceDate;
            return;
        }
        // The dates shown stay the code's, unless the row's is not among them.
        bool shown = false;
        for (int i = 0; i < check.dateCount; ++i)
            shown = shown || check.dates[static_cast<std::size_t>(i)] == *date;
        if (!shown) {
            check.dates[0] = *date;
            check.dateCount = 1;
        }
    }
    if (row.sex) {
        const std::string_view sex = trimCode(*row.sex);
        if (!sameUpper(sex, check.female ? "F" : "M")) {
            check.fault = CodeFault::Sex;
            return;
        }
    }
    if (row.cadastralCode && !sameUpper(trimCode(*row.cadastralCode), check.placeCode()))
        check.fault = CodeFault::CadastralCode;
}

void judgeStrictly(CodeCheck& check) {
    if (check.fault != CodeFault::None || check.notes == 0)
        return;
    const CodeFault asReasons[] = {CodeFault::OmocodeOrder, CodeFault::PlaceLater,
                                   CodeFault::AgencyCode, CodeFault::Provisional};
    for (std::size_t i = 0; i < std::size(CodeNotes); ++i) {
        if ((check.notes & CodeNotes[i]) != 0) {
            check.fault = asReasons[i];
            return;
        }
    }
}
