#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A calendar date as the tax code reads it: only year, month (1-12) and day (1-31) matter.
struct DateValue {
    int year;
    int month;
    int day;

    friend bool operator==(const DateValue&, const DateValue&) = default;
};

// Whether the three numbers name a day of the Gregorian calendar, years 1 to 9999.
bool IsRealDate(int year, int month, int day);

// One number for a day that orders as the days do: a day and a month take five bits each.
constexpr std::int32_t DayKey(int year, int month, int day) {
    return static_cast<std::int32_t>((year << 9) | (month << 5) | day);
}
constexpr std::int32_t DayKey(const DateValue& date) {
    return DayKey(date.year, date.month, date.day);
}

// "YYYY-MM-DD" exactly, naming a real date (IsRealDate); nothing else, not even a space.
std::optional<DateValue> ReadIsoDate(std::string_view text);
