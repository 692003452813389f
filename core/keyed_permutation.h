#pragma once

#include <cstdint>

// A bijection of [0, size), chosen by a key: a four-round Feistel network over the pairs (l, r) of
// [0, side)^2, side the least whose square holds size, each round r' = (l + F(r)) mod side, walked
// on from a value out of range until one is in it (the square passes size by less than 2 side + 1,
// so a walk is nearly always one step). Numbers that must not repeat in a run (accounts, document
// numbers) are the permuted person numbers, so any run of at most size persons holds each once,
// whatever its split.
class KeyedPermutation {
public:
    // size from 1 to 2^62.
    KeyedPermutation(std::uint64_t size, std::uint64_t key);
    std::uint64_t size() const { return size_; }
    // x must be below size().
    std::uint64_t operator()(std::uint64_t x) const;

private:
    std::uint64_t encrypt(std::uint64_t x) const;

    std::uint64_t size_;
    std::uint64_t side_ = 1;
    std::uint64_t keys_[4]{};
};
