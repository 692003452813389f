#include "core/keyed_permutation.h"

namespace {

std::uint64_t mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

} // namespace

KeyedPermutation::KeyedPermutation(std::uint64_t size, std::uint64_t key) : size_(size) {
    while (halfBits_ < 32 && (std::uint64_t{1} << (2 * halfBits_)) < size)
        ++halfBits_;
    for (auto& k : keys_) {
        key = mix(key);
        k = key;
    }
}

std::uint64_t KeyedPermutation::round(int i, std::uint64_t half) const {
    return mix(half ^ keys_[i]) & ((std::uint64_t{1} << halfBits_) - 1);
}

std::uint64_t KeyedPermutation::encrypt(std::uint64_t x) const {
    const std::uint64_t mask = (std::uint64_t{1} << halfBits_) - 1;
    std::uint64_t left = x >> halfBits_;
    std::uint64_t right = x & mask;
    for (int i = 0; i < 4; ++i) {
        const std::uint64_t next = left ^ round(i, right);
        left = right;
        right = next;
    }
    return (left << halfBits_) | right;
}

std::uint64_t KeyedPermutation::operator()(std::uint64_t x) const {
    // A cycle through x returns to x, which is in range, so the walk ends.
    do {
        x = encrypt(x);
    } while (x >= size_);
    return x;
}
