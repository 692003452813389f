#pragma once

#include "core/omocode.h"

#include <array>
#include <cstdint>
#include <string_view>

// The ways a made code can be wrong on purpose, each named by the word `--check` gives it, so that
// a row's defect is the reason its code is read back with.
enum class CodeDefect : std::uint8_t {
    None,
    Check,      // check: another check letter
    Month,      // month: a month letter outside the table
    Day,        // day: a day outside 01-31 and 41-71
    Date,       // date: a day the calendar lacks in both centuries (30 February)
    Place,      // place: a place code that no place ever had
    PlaceDate,  // place-date: a place that had ended before the birth date
    PlaceLater, // place-later: a place that began after the birth date
    Surname,    // surname: surname letters that are not the row's
    GivenName,  // given-name: given name letters that are not the row's
    Sex,        // sex: the day of the other sex
    Length,     // length: a character short or long
    Character,  // character: a character that cannot stand where it stands
};

inline constexpr int CodeDefectKinds = 12;

// CodeDefect::None is "", the others as listed.
std::string_view defectWord(CodeDefect defect);

// A code of 15 to 17 capital letters and digits.
struct DefectiveCode {
    std::array<char, 17> bytes{};
    std::uint8_t size = 0;

    std::string_view view() const { return {bytes.data(), size}; }
};

// The code with the one defect. code: a valid plain code (the standard form, digits in its seven
// digit places). bits: the draw that picks what changes, where the defect leaves a choice (which
// letter, which place in the code). placeCode: for Place, PlaceDate and PlaceLater, the place
// code (a letter and three digits) the code is to carry; read by no other kind. Every defect but
// Check and Length keeps the check letter the one of the first 15 characters, so that the code has
// that one fault and no other.
DefectiveCode withDefect(const TaxCodeBytes& code, CodeDefect defect, std::uint64_t bits,
                         std::string_view placeCode = {});
