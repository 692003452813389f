#pragma once

#include <string_view>
#include <vector>

// What the structured residence says of a municipality of today beside its name: its ISTAT code,
// its province and region (ISTAT's list of 1 January 2020, data/residences.tsv) and its postcodes.
struct ResidenceFacts {
    std::string_view istatCode; // six digits; the first three are the province's
    std::string_view province;  // the two letters
    std::string_view region;
    // Its postcodes (CAP), five digits each, from GeoNames; none where none is known.
    std::vector<std::string_view> postcodes;
};

// The facts of the municipality with that cadastral code (without spaces), or nullptr when it is
// not one of ISTAT's list.
const ResidenceFacts* residenceFactsOf(std::string_view cadastralCode);
