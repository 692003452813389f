#pragma once

#include "directory/municipality_record.h"
#include "directory/municipality_store.h"
#include "directory/store_result.h"

#include <optional>
#include <string>
#include <string_view>

namespace larvanto {

// Whether a directory name begins with the typed text, both upper-cased for A to Z only, as the
// index COMUNI2L orders names.
bool beginsWithTyped(std::u16string_view name, std::u16string_view typed);

// A hit: the record whose name completes the typed text. The province and the cadastral code are
// read each on its own, so that a caller writing the fields one after the other writes those read
// before the one that failed.
struct Completion {
    std::u16string name;
    StoreResult<std::u16string> province;
    StoreResult<std::u16string> code;
};

// The municipality box's completion rule over a cursor indexed by COMUNI2L: the first name at or
// after the typed text in the index's order is a hit when it begins with that text
// (beginsWithTyped). A name that does not, or no name at all, is no hit. Fails when the seek or
// the name's read fails.
StoreResult<std::optional<Completion>> completeTypedText(MunicipalityCursor& cursor,
                                                         std::u16string_view typed);

// The same rule's hit as one record: fails when any of its fields fails to read.
StoreResult<std::optional<MunicipalityRecord>> completedRecord(MunicipalityCursor& cursor,
                                                               std::u16string_view typed);

} // namespace larvanto
