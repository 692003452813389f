#pragma once

// A calendar date as the tax code reads it: only year, month (1-12) and day (1-31) matter.
struct DateValue {
    int year;
    int month;
    int day;

    friend bool operator==(const DateValue&, const DateValue&) = default;
};
