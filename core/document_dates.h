#pragma once

#include "core/date_value.h"

// The validity of Italian identity documents by the holder's age on the day of issue, as the law
// sets it (DL 70/2011, art. 10; law 1185/1967 as amended for passports): 3 years under 3, 5 years
// from 3 to 17, 10 years from 18.
int documentValidityYears(int ageAtIssue);

// Whole years of a person born on birth, on day.
int ageOn(DateValue birth, DateValue day);

// The electronic identity card expires on the holder's birthday that follows its years of validity
// (on that day itself when it is one); someone born on 29 February has the 28th in a common year.
DateValue identityCardExpiry(DateValue birth, DateValue issue);

// A passport expires on the day of issue, its years of validity later (28 February for an issue of
// 29 February that falls in a common year).
DateValue passportExpiry(DateValue birth, DateValue issue);
