#include "generator/person_blocks.h"

std::uint64_t blockKey(std::uint64_t seed, std::uint64_t block) {
    return splitMix64(seed ^ splitMix64(block));
}

RandomSource blockSource(std::uint64_t seed, std::uint64_t block) {
    const std::uint64_t key = blockKey(seed, block);
    return RandomSource::withCounter(key, key);
}
