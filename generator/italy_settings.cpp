#include "generator/italy_settings.h"

#include "core/civil_days.h"
#include "generator/italy_births.h"
#include "generator/italy_shares.h"

#include <algorithm>

ItalySettings italySettings(const ItalyChoices& choices, const DateValue& today) {
    const ItalyShares& shares = defaultItalyShares();
    ItalySettings settings;
    settings.abroad = choices.abroad.value_or(shares.abroad);
    // A share asked for holds at every age; the residents' own share differs by age.
    settings.abroadByAge = !choices.abroad;
    settings.sameRegion = shares.sameRegion;
    BirthRange& births = settings.births;
    births.women = choices.sex != 'M';
    births.men = choices.sex != 'F';
    births.today = DaysFromCivil(today);
    births.firstDay = DaysFromCivil(choices.bornFrom.value_or(FirstBirthYear), 1, 1);
    // Nobody is born after today.
    births.lastDay =
        std::min(DaysFromCivil(choices.bornTo.value_or(today.year), 12, 31), births.today);
    if (choices.youngest)
        births.youngest = *choices.youngest;
    if (choices.oldest)
        births.oldest = *choices.oldest;
    return settings;
}
