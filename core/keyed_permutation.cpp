#include "core/keyed_permutation.h"

#include <cmath>

namespace {

std::uint64_t mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

} // namespace

KeyedPermutation::KeyedPermutation(std::uint64_t size, std::uint64_t key) : size_(size) {
    // The rounds' F needs a side below 2^31, so sizes up to 2^62.
    side_ = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(size)));
    while (side_ * side_ < size)
        ++side_;
    while (side_ > 1 && (side_ - 1) * (side_ - 1) >= size)
        --side_;
    for (auto& k : keys_) {
        key = mix(key);
        k = key;
    }
}

std::uint64_t KeyedPermutation::encrypt(std::uint64_t x) const {
    std::uint64_t left = x / side_;
    std::uint64_t right = x % side_;
    for (const std::uint64_t key : keys_) {
        // F(r) in [0, side) by a multiplication, as F need not be a bijection; side is below 2^31.
        const std::uint64_t f = ((mix(right ^ key) & 0xffffffffULL) * side_) >> 32;
        std::uint64_t next = left + f;
        if (next >= side_)
            next -= side_;
        left = right;
        right = next;
    }
    return left * side_ + right;
}

std::uint64_t KeyedPermutation::operator()(std::uint64_t x) const {
    // A cycle through x returns to x, which is in range, so the walk ends.
    do {
        x = encrypt(x);
    } while (x >= size_);
    return x;
}
