#include "generator/run_day.h"

#include <cstdio>
#include <ctime>

DateValue localToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::optional<DateValue> readRunDay(std::string_view text) {
    const std::optional<DateValue> day = ReadIsoDate(text);
    if (!day || DayKey(*day) < DayKey(FirstRunDay) || DayKey(*day) > DayKey(LastRunDay))
        return std::nullopt;
    return day;
}

std::string runDayRange() {
    const auto text = [](const DateValue& day) {
        char out[16];
        std::snprintf(out, sizeof out, "%04d-%02d-%02d", day.year, day.month, day.day);
        return std::string(out);
    };
    return text(FirstRunDay) + " to " + text(LastRunDay);
}
