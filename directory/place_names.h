#pragma once

#include "directory/municipality_store.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace larvanto {

// The names of the places in table Places of a directory file, for what shows them (the tax code
// check): for each cadastral code, the name, province and kind of its latest row. The days are
// PlaceLives'; this reads the table again, with the same bounds, for the columns that reader
// leaves out.
class PlaceNames {
public:
    struct Place {
        std::string code;     // a capital letter and three digits
        std::string name;     // UTF-8
        std::string province; // UTF-8
        bool state = false;   // kind S, a foreign state; else C, a municipality
    };

    struct Limits {
        std::int64_t maxRows = 100'000;
        std::size_t maxFieldBytes = 256;
        int maxValueBytes = 1 << 20;
    };

    // Nothing when the directory has no table Places. Each row must have a code of a capital
    // letter and three digits, kind C or S, and a name and a province as the directory check
    // wants every field; anything else fails with one line that names the row or the table.
    static StoreResult<std::optional<PlaceNames>> read(const MunicipalityStore& store,
                                                       const Limits& limits);
    static StoreResult<std::optional<PlaceNames>> read(const MunicipalityStore& store) {
        return read(store, Limits{});
    }

    // One a code, by code.
    const std::vector<Place>& places() const { return places_; }

private:
    std::vector<Place> places_;
};

} // namespace larvanto
