#pragma once

#include <array>
#include <cstdint>
#include <functional>

// SplitMix64's step: the golden ratio's 64-bit fraction, added to its state for each output.
inline constexpr std::uint64_t SplitMix64Gamma = 0x9e3779b97f4a7c15ULL;

// One output of SplitMix64 from state x: x + SplitMix64Gamma through its finalizer.
inline std::uint64_t splitMix64(std::uint64_t x);

// xoshiro256** seeded through splitmix64. The clock only ever enters through reseed(), and it is
// mixed into the state the generator already has, never put in its place: the draws reseed many
// times within one clock tick and must keep varying.
class RandomSource {
public:
    using Clock = std::function<std::uint64_t()>;

    RandomSource(std::uint64_t seed, Clock clock);

    // A source whose reseeds read a counter in place of a clock: the n-th reseed reads start + n
    // (modulo 2^64). The same seed and start give the same draws on every machine.
    static RandomSource withCounter(std::uint64_t seed, std::uint64_t start);

    // Seeded from std::random_device, reading the steady clock in nanoseconds.
    static RandomSource fromSystem();
    static Clock systemClock();

    inline void reseed();

    // A copy that goes on from this state along draws of its own: a counting source's copy reads
    // its counter 2^63 further on, so none of its reseeds reads what one of this source's does
    // (a source on a clock is copied as it is).
    RandomSource branch() const {
        RandomSource copy = *this;
        if (!m_clock) {
            copy.m_counter += BranchOffset;
        }
        return copy;
    }
    static constexpr std::uint64_t BranchOffset = std::uint64_t{1} << 63;

    // Uniform in [0, 1): 53 random bits times 2^-53, so 1 never comes out.
    double next() { return static_cast<double>(next53()) * 0x1.0p-53; }
    // The 53 bits of the next draw, as an integer from 0 to 2^53 - 1.
    std::uint64_t next53() { return nextBits() >> 11; }

    // next() * n, exactly: scaling by 2^-53 is exact, so folding it into n rounds the product
    // once, as next() * n does, and saves a multiplication.
    double nextTimes(double n) { return scaled53(next53(), n); }
    // bits53 * 2^-53 * n, rounded as nextTimes rounds it.
    static constexpr double scaled53(std::uint64_t bits53, double n) {
        return static_cast<double>(bits53) * (n * 0x1.0p-53);
    }

private:
    static constexpr std::uint64_t rotl(std::uint64_t x, int k) {
        return (x << k) | (x >> (64 - k));
    }
    inline std::uint64_t nextBits();

    std::array<std::uint64_t, 4> m_state{};
    // Empty for a counting source.
    Clock m_clock;
    std::uint64_t m_counter = 0;
};

// Inline: the draws reseed and draw dozens of times for each person made in bulk.

inline std::uint64_t splitMix64(std::uint64_t x) {
    std::uint64_t z = x + SplitMix64Gamma;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

void RandomSource::reseed() {
    const std::uint64_t reading = m_clock ? m_clock() : ++m_counter;
    // The outputs of a SplitMix64 generator started at the reading.
    std::uint64_t mixer = reading;
    for (auto& word : m_state) {
        word ^= splitMix64(mixer);
        mixer += SplitMix64Gamma;
    }
    // The xor alone would undo itself on a second reseed at the same reading; the generator step
    // after it keeps repeated reseeds at one reading moving on to new states.
    nextBits();
    // xoshiro never leaves the all-zero state.
    if ((m_state[0] | m_state[1] | m_state[2] | m_state[3]) == 0) {
        m_state[0] = SplitMix64Gamma;
    }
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
