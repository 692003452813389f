#pragma once

#include "core/omocode.h"

#include <cstdint>
#include <memory>
#include <optional>

// A plain code of the standard form packed into 60 bits, mixed radix: surname and given name
// letters (26^3 each), year (100), month letter (12), day (1-71), place letter (26) and its three
// digits: 17576^2 * 100 * 12 * 71 * 26000 < 2^60. nullopt for a code not of that form.
std::optional<std::uint64_t> packPlainCode(const TaxCodeBytes& plain);

// The plain codes given so far, each with how many of its codes (the plain code, then omocodes
// 1 to 7) are given: one 64-bit slot a code, open addressing with linear probing. A slot holds
// key + 1 in its low 60 bits (0 is an empty slot) and the count less one in its top 3 bits.
class TaxCodeSet {
public:
    static constexpr std::uint64_t KeyMask = (std::uint64_t{1} << 60) - 1;

    // The table grows by half when more than MaxLoad of its slots would be used.
    static constexpr double MaxLoad = 0.8;

    // Slots enough for `codes` codes without growing, at least 16.
    static std::uint64_t slotsFor(std::uint64_t codes);
    // A table of `slots` slots, zero pages left untouched until used; nullopt when the memory
    // cannot be had.
    static std::optional<TaxCodeSet> create(std::uint64_t slots);

    // Counts one more code given for the plain code `key` and returns which: 0 for the plain
    // code, n for omocode n. When all eight are given already it counts nothing and returns
    // nullopt. Growing may fail for want of memory: that too is nullopt, with outOfMemory().
    std::optional<int> give(std::uint64_t key);

    // Asks the processor to fetch the slot where the search for key starts: a caller that knows
    // its next keys hides the wait for memory behind the work on the ones before.
    void prefetch(std::uint64_t key) const {
        __builtin_prefetch(&table_[home((key & KeyMask) + 1)], 1);
    }

    std::uint64_t size() const { return size_; }
    std::uint64_t capacity() const { return slots_; }
    bool outOfMemory() const { return outOfMemory_; }

private:
    struct Free {
        void operator()(std::uint64_t* slots) const;
    };

    TaxCodeSet(std::uint64_t* slots, std::uint64_t count);
    std::uint64_t home(std::uint64_t key) const;
    bool grow();

    std::unique_ptr<std::uint64_t[], Free> table_;
    std::uint64_t slots_ = 0;
    std::uint64_t size_ = 0;
    std::uint64_t limit_ = 0; // the size at which the table grows
    bool outOfMemory_ = false;
};
