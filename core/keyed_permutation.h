#pragma once

#include <cstdint>

// A bijection of [0, size), chosen by a key: a four-round Feistel network over the smallest even
// number of bits that holds size, walked on from a value out of range until one is in it. Numbers
// that must not repeat in a run (accounts, document numbers) are the permuted person numbers, so
// any run of at most size persons holds each once, whatever its split.
class KeyedPermutation {
public:
    KeyedPermutation(std::uint64_t size, std::uint64_t key);
    std::uint64_t size() const { return size_; }
    // x must be below size().
    std::uint64_t operator()(std::uint64_t x) const;

private:
    std::uint64_t round(int i, std::uint64_t half) const;
    std::uint64_t encrypt(std::uint64_t x) const;

    std::uint64_t size_;
    int halfBits_ = 1;
    std::uint64_t keys_[4]{};
};
