#include "generator/random_source.h"

#include <chrono>
#include <random>
#include <utility>

namespace {

constexpr std::uint64_t golden = 0x9e3779b97f4a7c15ULL;

std::uint64_t splitmix64(std::uint64_t& counter) {
    std::uint64_t z = (counter += golden);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

} // namespace

RandomSource::RandomSource(std::uint64_t seed, Clock clock) : m_clock(std::move(clock)) {
    for (auto& word : m_state) {
        word = splitmix64(seed);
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
