#pragma once

#include "directory/municipality_record.h"
#include "directory/municipality_store.h"

#include <optional>
#include <string_view>

namespace larvanto {

// Whether a directory name begins with the typed text, both upper-cased for A to Z only, as the
// index COMUNI2L orders names.
bool beginsWithTyped(std::u16string_view name, std::u16string_view typed);

// The municipality box's completion rule over a cursor indexed by COMUNI2L: the first name at or
// after the typed text in the index's order is a hit when it begins with that text
// (beginsWithTyped). A name that does not, or no name at all, is no hit.
StoreResult<std::optional<MunicipalityRecord>> completeTypedText(MunicipalityCursor& cursor,
                                                                 std::u16string_view typed);

} // namespace larvanto
