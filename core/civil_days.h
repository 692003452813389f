#pragma once

#include "core/date_value.h"

#include <cstdint>

// Days of the proleptic Gregorian calendar counted from 1970-01-01 (day 0), and back: a range of
// days is then a range of numbers, which a uniform draw and a comparison can use directly.
// Valid for years 1 to 9999 (H. Hinnant's days_from_civil and civil_from_days).
constexpr std::int32_t DaysFromCivil(int year, int month, int day) {
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

constexpr std::int32_t DaysFromCivil(const DateValue& date) {
    return DaysFromCivil(date.year, date.month, date.day);
}

constexpr DateValue CivilFromDays(std::int32_t days) {
    const int z = days + 719468;
    const int era = z / 146097;
    const int dayOfEra = z - era * 146097;
    const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int shifted = (5 * dayOfYear + 2) / 153;
    const int day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    const int month = shifted + (shifted < 10 ? 3 : -9);
    return DateValue{yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

static_assert(DaysFromCivil(1970, 1, 1) == 0 && DaysFromCivil(2000, 3, 1) == 11017);
static_assert(CivilFromDays(11016) == DateValue{2000, 2, 29});
static_assert(CivilFromDays(DaysFromCivil(1, 1, 1)) == DateValue{1, 1, 1});
static_assert(CivilFromDays(DaysFromCivil(9999, 12, 31)) == DateValue{9999, 12, 31});
