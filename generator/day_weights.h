#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

// The weights of places that live from one day to another, for a draw among those that exist on
// a given day: that day's total, and the place a number below it falls on when the places are
// walked in order, each existing one counting its weight. Each takes a few steps whatever the
// number of places and of their lives: a tree of eight ways over the places that keeps one version
// for each day on which a life begins or ends, each version sharing all but the paths it changed.
// A node fills one cache line, so a pick among 100,000 places reads six lines.
class DayWeights {
public:
    // Exists on day D when begin <= D < end; weight 0 is never picked. The weights of all the
    // lives add up to less than 2^32.
    struct Life {
        std::int32_t begin = 0;
        std::int32_t end = 0;
        std::uint32_t weight = 0;
    };

    explicit DayWeights(std::span<const Life> lives);

    std::uint64_t total(std::int32_t day) const;
    // The index of the life that below falls on; below must be less than total(day).
    std::uint32_t pick(std::int32_t day, std::uint64_t below) const;
    // pick(day, (share * total(day)) >> 32), finding the day's version once.
    std::uint32_t pickShare(std::int32_t day, std::uint32_t share) const;

private:
    static constexpr unsigned Ways = 8;
    static constexpr unsigned WayBits = 3;
    // On the lowest level, sums are the weights of eight places; above, of eight subtrees.
    struct alignas(64) Node {
        std::uint32_t child[Ways] = {};
        std::uint32_t sum[Ways] = {};
    };

    void set(std::uint32_t& root, std::uint32_t ownedFrom, std::uint32_t at, std::uint32_t weight);
    std::uint32_t rootOn(std::int32_t day) const;
    std::uint64_t totalOf(std::uint32_t root) const;
    std::uint32_t pickFrom(std::uint32_t root, std::uint64_t below) const;

    std::vector<Node> nodes_;
    std::uint32_t size_ = 0;
    unsigned levels_ = 1;
    std::uint32_t emptyRoot_ = 0;
    // Version i holds from days_[i] until the next.
    std::vector<std::int32_t> days_;
    std::vector<std::uint32_t> roots_;
};

// DayWeights built on first use, by whichever thread needs it first: a directory whose places
// mostly exist on the day drawn never needs them.
class LazyDayWeights {
public:
    template <typename MakeLives> const DayWeights& get(MakeLives makeLives) const {
        std::call_once(once_, [&] { weights_.emplace(makeLives()); });
        return *weights_;
    }

private:
    mutable std::once_flag once_;
    mutable std::optional<DayWeights> weights_;
};
