#include "directory/prefix_completion.h"

namespace larvanto {

namespace {

char16_t upperAscii(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
}

} // namespace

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

StoreResult<std::optional<MunicipalityRecord>> completeTypedText(MunicipalityCursor& cursor,
                                                                 std::u16string_view typed) {
    if (auto sought = cursor.seek(u">=", typed); !sought) {
        return sought.error();
    }
    if (cursor.eof() || cursor.noMatch()) {
        return std::optional<MunicipalityRecord>{};
    }
    auto name = cursor.field(u"COMU_DESCR");
    if (!name) {
        return name.error();
    }
    if (!beginsWithTyped(name.value(), typed)) {
        return std::optional<MunicipalityRecord>{};
    }
    auto province = cursor.field(u"COMU_PROV");
    if (!province) {
        return province.error();
    }
    auto code = cursor.field(u"COMU_COD");
    if (!code) {
        return code.error();
    }
    return std::optional<MunicipalityRecord>{MunicipalityRecord{
        std::move(name).value(), std::move(province).value(), std::move(code).value()}};
}

} // namespace larvanto
