#pragma once

#include "directory/municipality_record.h"
#include "directory/municipality_store.h"

#include <optional>
#include <string_view>

namespace larvanto {

// The municipality box's completion rule over a cursor indexed by COMUNI2L: the first name at or
// after the typed text in the index's order is a hit when it begins with that text, both
// upper-cased for A to Z only. A name that does not, or no name at all, is no hit.
StoreResult<std::optional<MunicipalityRecord>> completeTypedText(MunicipalityCursor& cursor,
                                                                 std::u16string_view typed);

} // namespace larvanto
