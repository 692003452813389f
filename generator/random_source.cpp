#include "generator/random_source.h"

#include <chrono>
#include <random>
#include <utility>

RandomSource::RandomSource(std::uint64_t seed, Clock clock) : m_clock(std::move(clock)) {
    // The first four outputs of a SplitMix64 generator started at the seed.
    for (auto& word : m_state) {
        word = splitMix64(seed);
        seed += SplitMix64Gamma;
    }
}

RandomSource RandomSource::withCounter(std::uint64_t seed, std::uint64_t start) {
    RandomSource source(seed, Clock{});
    source.m_counter = start;
    return source;
}

RandomSource RandomSource::fromSystem() {
    std::random_device device;
    const std::uint64_t seed = (std::uint64_t{device()} << 32) ^ std::uint64_t{device()};
    return RandomSource(seed, systemClock());
}

RandomSource::Clock RandomSource::systemClock() {
    return [] {
        const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count());
    };
}
