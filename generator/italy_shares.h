#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The shares of Italy's residents that the population italy takes by default, from
// data/shares.tsv as compiled into the program, in millionths (ShareScale).
struct ItalyShares {
    std::uint32_t abroad = 0;     // born abroad
    std::uint32_t sameRegion = 0; // of those born in Italy, living in the region of their birth
};

// Parsed once; a fault in the file throws std::runtime_error (the tests read it).
const ItalyShares& defaultItalyShares();
ItalyShares parseItalyShares(std::string_view tsv);

// A percentage from 0 to 100 with at most four decimals ("7.6", "51.02", "100"), in millionths.
std::optional<std::uint32_t> parsePercent(std::string_view text);
