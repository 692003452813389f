#pragma once

#include "generator/italy_figures.h"

#include <cstdint>
#include <vector>

// Today's residents by age and sex: each cohort of the counts of ages.tsv aged from the day they
// were counted to today by the figures' mortality, and those born since by the births of each
// year, likewise aged. Figures without births or mortality, or a today before the count, give the
// counts as they are.
struct ResidentsByAge {
    std::vector<std::uint32_t> men;
    std::vector<std::uint32_t> women;
};
ResidentsByAge residentsOn(const ItalyFigures& figures, std::int32_t today);
