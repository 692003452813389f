#include "directory/prefix_completion.h"

#include "core/ascii_case.h"

namespace larvanto {

bool beginsWithTyped(std::u16string_view name, std::u16string_view typed) {
    if (name.size() < typed.size()) {
        return false;
    }
    for (std::size_t i = 0; i < typed.size(); ++i) {
        if (upperAscii(name[i]) != upperAscii(typed[i])) {
            return false;
        }
    }
    return true;
}

StoreResult<std::optional<Completion>> completeTypedText(MunicipalityCursor& cursor,
                                                         std::u16string_view typed) {
    if (auto sought = cursor.seek(u">=", typed); !sought) {
        return sought.error();
    }
    if (cursor.eof() || cursor.noMatch()) {
        return std::optional<Completion>{};
    }
    auto name = cursor.field(u"COMU_DESCR");
    if (!name) {
        return name.error();
    }
    if (!beginsWithTyped(name.value(), typed)) {
        return std::optional<Completion>{};
    }
    return std::optional<Completion>{
        Completion{std::move(name).value(), cursor.field(u"COMU_PROV"), cursor.field(u"COMU_COD")}};
}

StoreResult<std::optional<MunicipalityRecord>> completedRecord(MunicipalityCursor& cursor,
                                                               std::u16string_view typed) {
    auto found = completeTypedText(cursor, typed);
    if (!found) {
        return found.error();
    }
    if (!found.value()) {
        return std::optional<MunicipalityRecord>{};
    }
    Completion& hit = *found.value();
    if (!hit.province) {
        return hit.province.error();
    }
    if (!hit.code) {
        return hit.code.error();
    }
    return std::optional<MunicipalityRecord>{MunicipalityRecord{
        std::move(hit.name), std::move(hit.province).value(), std::move(hit.code).value()}};
}

} // namespace larvanto
