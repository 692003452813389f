#pragma once

#include <array>
#include <cstdint>
#include <functional>

// xoshiro256** seeded through splitmix64. The clock only ever enters through reseed(), and it is
// mixed into the state the generator already has, never put in its place: the draws reseed many
// times within one clock tick and must keep varying.
class RandomSource {
public:
    using Clock = std::function<std::uint64_t()>;

    RandomSource(std::uint64_t seed, Clock clock);

    // Seeded from std::random_device, reading the steady clock in nanoseconds.
    static RandomSource fromSystem();
    static Clock systemClock();

    void reseed();

    // Uniform in [0, 1): 53 random bits times 2^-53, so 1 never comes out.
    double next();

private:
    std::uint64_t nextBits();

    std::array<std::uint64_t, 4> m_state{};
    Clock m_clock;
};
