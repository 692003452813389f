#pragma once

#include <cstddef>
#include <cstdint>

// A street of streetNames() (generator/identity_lists.h) by its weight, from one output.
std::uint16_t drawStreet(std::uint64_t bits);

// A house number as real ones are written: 12, 12/A, 12B, 7 bis, 7 ter, 12/3. Small numbers are
// the most frequent, since every street's numbers start at 1.
struct HouseNumber {
    std::uint16_t number = 1; // 1 to 180
    std::uint16_t form = 0;   // 0 to 999: below 880 the number alone
};

HouseNumber houseNumberOf(std::uint64_t bits);

// The longest text writeHouseNumber writes: "180 ter".
inline constexpr std::size_t HouseNumberRoom = 7;
// Writes the number's text at at and returns its end.
char* writeHouseNumber(char* at, HouseNumber house);
