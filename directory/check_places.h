#pragma once

#include "core/taxcode_check.h"
#include "directory/agency_states.h"
#include "directory/place_lives.h"

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

// The places of a directory file as the tax code check asks for them: the periods of each code,
// one a row of table Places, with the days, the name and the province of each (find gives the
// latest's), from one read of the table, found by a table indexed by the code's letter and
// digits. A state code of the agency that the table lacks is a place too, with the agency's name
// and one period of all time: its source has no dates.
class CheckPlaces : public PlaceRegister {
public:
    explicit CheckPlaces(const std::vector<larvanto::PlaceLives::Record>& records,
                         const std::vector<AgencyState>& agency = agencyStates());

    // Opens the directory file at path (raw bytes) and reads its table Places. The error is a
    // one-line message naming the file; a file without the table is refused too.
    static std::variant<CheckPlaces, std::string> load(const std::string& path);

    std::optional<Place> find(std::string_view code) const override;
    bool existedOn(std::string_view code, const DateValue& date) const override;
    bool existedAfter(std::string_view code, const DateValue& date,
                      const DateValue& today) const override;
    std::optional<Place> placeOn(std::string_view code, const DateValue& date) const override;

private:
    struct Period {
        larvanto::PlaceLives::Span days;
        std::string name;
        std::string province;
        bool state = false;
        bool agency = false;
        // The latest end of this period and those of its code before it.
        std::int32_t endsBy = 0;
    };
    // The periods of code, by begin; empty for a code of no place.
    std::span<const Period> periodsOf(std::string_view code) const;
    // The first period of code, by begin, that holds the day; null when none does. A binary
    // search, so that a code of thousands of periods costs no more than one of a few.
    const Period* periodOn(std::string_view code, std::int32_t day) const;
    static Place placeOf(const Period& period) {
        return {period.name, period.province, period.state, period.agency};
    }

    // Each code's periods side by side, for the few cache lines a lookup touches.
    std::vector<Period> periods_;
    struct Range {
        std::int32_t first = 0;
        std::int32_t count = 0;
    };
    std::vector<Range> rangeOf_; // by cadastralSlot
};
