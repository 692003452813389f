#pragma once

#include "core/date_value.h"

#include <optional>
#include <string>
#include <string_view>

// The birth date text is "d/m/yyyy", read day first whatever the process locale.
// Accepted: exactly three runs of ASCII digits split by "/": a day of 1-2 digits, a month of 1-2
// digits (leading zeros allowed in both) and a year of exactly 4 digits from 0100 to 9999, naming
// a real date of the Gregorian calendar. Nothing else may stand in the text, not even spaces.
std::optional<DateValue> ReadDate(std::u16string_view text);

bool IsDate(std::u16string_view text);

// Precondition: IsDate(text). A text that is no date gives {0, 0, 0}.
DateValue ToDate(std::u16string_view text);

// Writes day, month and year as "d/m/yyyy": no leading zeros in day and month, the year padded to
// four digits, so that ReadDate gives back the same numbers for every real date it accepts.
std::u16string BirthDateText(int day, int month, int year);
