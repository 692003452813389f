#pragma once

#include "generator/random_source.h"

#include <cmath>
#include <cstdint>
#include <vector>

// Every reseed of a source made here reads the same instant: the harshest case for the draws,
// which reseed many times within one clock tick.
inline RandomSource frozenSource(std::uint64_t seed = 0x4c617276616e746fULL) {
    return RandomSource(seed, [] { return std::uint64_t{1'700'000'000'000'000'000}; });
}

// Pearson's statistic of observed counts against expected counts, cell by cell.
inline double chiSquare(const std::vector<double>& observed, const std::vector<double>& expected) {
    double sum = 0;
    for (std::size_t i = 0; i < observed.size(); ++i) {
        const double difference = observed[i] - expected[i];
        sum += difference * difference / expected[i];
    }
    return sum;
}

// The value a fair draw exceeds about once in a million (Wilson-Hilferty approximation). A wrong
// range drops or adds a whole cell and lands far above it.
inline double chiSquareBound(int degreesOfFreedom) {
    const double z = 4.753;
    const double a = 2.0 / (9.0 * degreesOfFreedom);
    return degreesOfFreedom * std::pow(1.0 - a + z * std::sqrt(a), 3);
}
