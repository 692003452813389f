#pragma once

#include "generator/italy_names.h"

#include <string_view>

// Given names by the decade of birth. Three lists are blended: the names of the residents of all
// ages (the list's own weights), whose ranking the oldest residents make, taken for those born by
// 1945; ISTAT's names of the newborn of 1999 with their counts (newborn, `name<TAB>count`); and
// the top names of the newborn of 2022 with their estimated shares (recent,
// `sex<TAB>name<TAB>percent`, the rest of that year like 1999). The mix moves linearly with the
// year of birth in the middle of each decade: from all elders in 1945 to all 1999 in 1999, then to
// all 2022 in 2022. Names the newborn lists bring are added to the list with weight 0.
// A fault in a list throws std::runtime_error naming it.
void weighByGeneration(NameList& list, std::string_view newborn, std::string_view recent, char sex);

// The blend for a year of birth: the shares of the three lists, adding up to 1.
struct GenerationMix {
    double elders = 0;
    double newborn1999 = 0;
    double newborn2022 = 0;
};
GenerationMix generationMix(int year);

// Decades from FirstNameDecade on, the last the 2020s.
inline constexpr int NameDecades = 13;
