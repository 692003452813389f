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

constexpr std::uint64_t rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

} // namespace

RandomSource::RandomSource(std::uint64_t seed, Clock clock) : m_clock(std::move(clock)) {
    for (auto& word : m_state) {
        word = splitmix64(seed);
    }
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

void RandomSource::reseed() {
    std::uint64_t mixer = m_clock();
    for (auto& word : m_state) {
        word ^= splitmix64(mixer);
    }
    // The xor alone would undo itself on a second reseed at the same reading; the generator step
    // after it keeps repeated reseeds at one reading moving on to new states.
    nextBits();
    // xoshiro never leaves the all-zero state.
    if (m_state == std::array<std::uint64_t, 4>{}) {
        m_state[0] = golden;
    }
}

double RandomSource::next() {
    return static_cast<double>(nextBits() >> 11) * 0x1.0p-53;
}

std::uint64_t RandomSource::nextBits() {
    const std::uint64_t result = rotl(m_state[1] * 5, 7) * 9;
    const std::uint64_t t = m_state[1] << 17;
    m_state[2] ^= m_state[0];
    m_state[3] ^= m_state[1];
    m_state[1] ^= m_state[2];
    m_state[0] ^= m_state[3];
    m_state[2] ^= t;
    m_state[3] = rotl(m_state[3], 45);
    return result;
}
