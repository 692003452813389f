#pragma once

#include <string>

namespace larvanto {

// The three fields of one row of the directory, as it holds them.
struct MunicipalityRecord {
    std::u16string name;     // COMU_DESCR
    std::u16string province; // COMU_PROV
    std::u16string code;     // COMU_COD

    friend bool operator==(const MunicipalityRecord&, const MunicipalityRecord&) = default;
};

} // namespace larvanto
