#include "core/document_dates.h"

namespace {

bool leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The day and month of date in another year: 29 February becomes the 28th in a common year.
DateValue inYear(DateValue date, int year) {
    if (date.month == 2 && date.day == 29 && !leap(year))
        return {year, 2, 28};
    return {year, date.month, date.day};
}

bool before(DateValue a, DateValue b) {
    return DayKey(a) < DayKey(b);
}

} // namespace

int documentValidityYears(int ageAtIssue) {
    if (ageAtIssue < 3)
        return 3;
    return ageAtIssue < 18 ? 5 : 10;
}

int ageOn(DateValue birth, DateValue day) {
    int age = day.year - birth.year;
    if (before(day, inYear(birth, day.year)))
        --age;
    return age;
}

DateValue identityCardExpiry(DateValue birth, DateValue issue) {
    const int years = documentValidityYears(ageOn(birth, issue));
    const DateValue term = inYear(issue, issue.year + years);
    const DateValue birthday = inYear(birth, term.year);
    return before(birthday, term) ? inYear(birth, term.year + 1) : birthday;
}

DateValue passportExpiry(DateValue birth, DateValue issue) {
    const int years = documentValidityYears(ageOn(birth, issue));
    return inYear(issue, issue.year + years);
}
