#pragma once

#include "generator/italy_names.h"

#include <string_view>

// Given names by the year of birth, from three lists: the names of the residents of all ages (the
// list's own weights), whose ranking the oldest residents make, taken for those born by 1945;
// the long list of the names of the newborn of 1999 with their counts (newborn,
// `name<TAB>count`); and the names of the newborn of each year from 1999 on at their published
// shares (byYear, `year<TAB>sex<TAB>name<TAB>percent`, the years one after another).
//
// Before the first year of byYear, one draw for each decade of birth: its middle year's blend of
// the elders' list and the newborn of 1999 (generationMix). From that year on, one draw for each
// year: its listed names at their shares, and the rest of the year, which the listing leaves out,
// spread over the other names of the long list of 1999 by their counts, so the tail stays that
// of real births. Names the newborn lists bring are added to the list with weight 0.
// A fault in a list throws std::runtime_error naming it.
void weighByGeneration(NameList& list, std::string_view newborn, std::string_view byYear, char sex);

// The blend for a year of birth before the names are listed by year: the shares of the two
// lists, adding up to 1.
struct GenerationMix {
    double elders = 0;
    double newborn1999 = 0;
};
GenerationMix generationMix(int year);
