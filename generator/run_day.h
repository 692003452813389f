#pragma once

#include "core/date_value.h"

#include <optional>
#include <string>
#include <string_view>

// The day a run takes for today: the last day a person of the population italy may be born on,
// the day ages are counted to, and the day the documents and defects are judged on. A run reads
// it once, from the local clock or as it is given.
DateValue localToday();

// The days a run that makes persons may be given: after the last birth date of the window's
// persons (the year 2000), so that every one of them is born by then and their documents are
// issued after their birth; and within two centuries, beyond which the lists of names, the
// shares and the directory of today say nothing.
inline constexpr DateValue FirstRunDay{2001, 1, 1};
inline constexpr DateValue LastRunDay{2199, 12, 31};

// "YYYY-MM-DD" from FirstRunDay to LastRunDay; nullopt for anything else.
std::optional<DateValue> readRunDay(std::string_view text);
// The days readRunDay takes, as the help and the refusals say them: "2001-01-01 to 2199-12-31".
std::string runDayRange();
