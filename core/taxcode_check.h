#pragma once

#include "core/date_value.h"
#include "core/omocode.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Why a code is not valid: the first fault found, in this order. faultWord gives each its word.
// "Valid" means that the agency could hold the code; what is valid but irregular is a note.
enum class CodeFault : std::uint8_t {
    None,      // valid
    TooLong,   // too-long: more than MaxCodeInput bytes, spaces included
    Length,    // length: not 16 characters (nor 11 digits) once the spaces around it are taken
               // off (trimCode)
    Character, // character: a character that cannot stand where it stands; of a provisional
               // code, a serial number of zeros
    Month,     // month: the 9th character names no month
    Day,       // day: the 10th and 11th are not 01-31 or 41-71
    Date,      // date: day and month make no date of the calendar in either century
    Future,    // future: every date the code can stand for is after today
    Place,     // place: the place code names no place that ever existed; of a provisional
               // code, the office digits name no office
    PlaceDate, // place-date: the place existed on none of the dates the code can stand for
    Check,     // check: the 16th character is not the check letter of the first 15, or the
               // 11th digit of a provisional code not its check digit
    // A row's own field that its code contradicts (the code itself being valid).
    Surname,
    GivenName,
    BirthDate,
    Sex,
    CadastralCode,
    // Notes taken for reasons by judgeStrictly, in the order of the notes.
    OmocodeOrder,
    PlaceLater,
    AgencyCode,
    Provisional,
};

std::string_view faultWord(CodeFault fault);

// What is valid but irregular: bits of CodeCheck::notes, listed in this order.
enum CodeNote : std::uint8_t {
    NoteOmocodeOrder = 1, // omocode-order: a letter left of a digit the usual order replaces first
    NotePlaceLater = 2,   // place-later: the place existed only after the birth date, by today
    NoteAgencyCode = 4,   // agency-code: a state code of the agency that the register lacks
    NoteProvisional = 8,  // provisional: an 11-digit numeric code
};
inline constexpr CodeNote CodeNotes[] = {NoteOmocodeOrder, NotePlaceLater, NoteAgencyCode,
                                         NoteProvisional};

std::string_view noteWord(CodeNote note);
// The words of notes, in their order, split by one space; nothing for no notes.
void appendNoteWords(std::string& out, std::uint8_t notes);

inline constexpr std::size_t MaxCodeInput = 1024;

// The code without the spaces, tabs and no-break spaces (U+00A0, U+202F) around it; what the
// check reads.
std::string_view trimCode(std::string_view input);

// What a register of places says of a cadastral code. The check asks through this, so that it
// stays pure and any source of places can answer.
class PlaceRegister {
public:
    struct Place {
        std::string_view name;     // UTF-8, as the register holds it
        std::string_view province; // as the register holds it; for a state, what it gives
        bool state = false;
        // The code is the agency's for a state, not the register's own: it has no dates.
        bool agency = false;
    };

    virtual ~PlaceRegister() = default;
    // The place the code named at any time; nullopt when it never named one. code: 4 bytes.
    virtual std::optional<Place> find(std::string_view code) const = 0;
    // Whether the place of the code existed on date. Asked only of a code that find knows.
    virtual bool existedOn(std::string_view code, const DateValue& date) const = 0;
    // Whether it existed on some day after date and not after today. Asked only of a code that
    // find knows and that did not exist on date.
    virtual bool existedAfter(std::string_view code, const DateValue& date,
                              const DateValue& today) const = 0;
    // The place of the code as it was on date, where its name or province changed from one
    // period of its life to the next: that of the period that held date; where none did, find's.
    // Asked only of a code that find knows.
    virtual std::optional<Place> placeOn(std::string_view code, const DateValue&) const {
        return find(code);
    }
};

// What a code says, as far as its first fault lets it be read.
struct CodeCheck {
    CodeFault fault = CodeFault::None;
    // The form is right (no fault up to day): the fields below hold what the code says.
    bool read = false;
    // An 11-digit code: code and plain hold 11 bytes, plain with its own check digit; none of
    // the fields of a person's code is read.
    bool provisional = false;
    std::uint8_t notes = 0; // CodeNote bits, of what was read before the fault
    TaxCodeBytes code{};    // as read: a-z as A-Z
    TaxCodeBytes plain{};   // the digits back in the seven places, its own check letter
    int level = 0;          // how many of the seven places hold letters
    bool female = false;
    // The birth dates it stands for, earlier first: those of the calendar, not after today, on
    // which the place existed; when there are none, those before the place began (the note
    // place-later). With the fault place-date, those the place did not reach.
    std::array<DateValue, 2> dates{};
    int dateCount = 0;
    // Every date of the calendar not after today and whether the place existed on it, began
    // after it, or had ended: what a row's own birth date is held against.
    enum class PlaceThen : std::uint8_t { Existed, Later, Ended };
    std::array<DateValue, 2> candidates{};
    std::array<PlaceThen, 2> placeThen{};
    int candidateCount = 0;
    // As it was on the later of those dates, when the place existed on one.
    std::optional<PlaceRegister::Place> place;

    std::string_view placeCode() const { return {plain.data() + 11, 4}; }
    std::size_t size() const { return provisional ? 11 : 16; }
};

// Total over any bytes: input is one code as given, spaces around it allowed. A two-digit year
// stands for 19yy and 20yy. Any of the 128 omocode forms is valid.
CodeCheck checkTaxCode(std::string_view input, const DateValue& today, const PlaceRegister& places);

// A row's own fields, UTF-8; a column the row's file lacks is nullopt. birthDate is ISO 8601
// (1970-10-13) or d/m/yyyy, sex M or F.
struct RowFields {
    std::optional<std::string_view> surname;
    std::optional<std::string_view> givenName;
    std::optional<std::string_view> birthDate;
    std::optional<std::string_view> sex;
    std::optional<std::string_view> cadastralCode;
};

// The check of a valid code, its fault set to the first field of the row (in the order of
// RowFields) that the code contradicts; any other check as it is. A birth date the code stands
// for only before its place began gives the note place-later, one after it ended place-date.
void compareFields(CodeCheck& check, const RowFields& row);

// For codes that must be regular: a valid check with notes gets its first note as its reason.
void judgeStrictly(CodeCheck& check);
