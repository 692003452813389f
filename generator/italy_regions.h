#pragma once

#include "generator/italy_names.h"

#include <string>
#include <string_view>
#include <vector>

// Surnames by the region of birth: in each region a surname weighs its national weight times its
// factor there (`region<TAB>name<TAB>factor`, 1 where the list has none), so that a region's own
// surnames come up more often among those born in it. A fault in the list (an unknown region or
// surname, a factor that is not a positive number) throws std::runtime_error naming its line.
void weighByRegion(NameList& surnames, std::string_view regional,
                   const std::vector<std::string>& regions);
