#pragma once

#include "generator/random_source.h"

#include <cstdint>

// A seeded run is one fixed sequence of persons, cut into blocks that can be made apart: block b
// holds persons PersonsPerBlock * b to PersonsPerBlock * (b + 1) - 1 and is made, person after
// person, by a source that depends on the seed and b alone. Changing either constant, or the mix
// below, changes every seeded output.
inline constexpr std::uint64_t PersonsPerBlock = 4096;

// splitMix64(seed ^ splitMix64(block)): the block's source is seeded with it, and its reseeds read
// the counter key + 1, key + 2, ... in place of a clock.
std::uint64_t blockKey(std::uint64_t seed, std::uint64_t block);

RandomSource blockSource(std::uint64_t seed, std::uint64_t block);
