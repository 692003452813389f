#include "generator/day_weights.h"

#include <algorithm>
#include <tuple>

DayWeights::DayWeights(std::span<const Life> lives)
    : size_(static_cast<std::uint32_t>(lives.size())) {
    if (size_ == 0)
        return;
    // (day, index, weight from that day): a life's weight from its begin, 0 from its end.
    std::vector<std::tuple<std::int32_t, std::uint32_t, std::uint32_t>> changes;
    for (std::uint32_t i = 0; i < size_; ++i) {
        const Life& life = lives[i];
        if (life.weight == 0 || life.begin >= life.end)
            continue;
        changes.emplace_back(life.begin, i, life.weight);
        changes.emplace_back(life.end, i, 0);
    }
    std::sort(changes.begin(), changes.end());
    // The tree's nodes, and a new path of them for each change.
    std::size_t depth = 1;
    while ((std::size_t{1} << (depth - 1)) < size_)
        ++depth;
    nodes_.reserve(2 * std::size_t{size_} + changes.size() * depth);
    emptyRoot_ = build(0, size_);
    std::uint32_t root = emptyRoot_;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const auto [day, index, weight] = changes[i];
        root = set(root, 0, size_, index, weight);
        if (i + 1 == changes.size() || std::get<0>(changes[i + 1]) != day) {
            days_.push_back(day);
            roots_.push_back(root);
        }
    }
}

std::uint32_t DayWeights::build(std::uint32_t lo, std::uint32_t hi) {
    Node node;
    if (hi - lo > 1) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        node.left = build(lo, mid);
        node.right = build(mid, hi);
    }
    nodes_.push_back(node);
    return static_cast<std::uint32_t>(nodes_.size() - 1);
}

std::uint32_t DayWeights::set(std::uint32_t node, std::uint32_t lo, std::uint32_t hi,
                              std::uint32_t at, std::uint32_t weight) {
    Node copy = nodes_[node];
    if (hi - lo == 1) {
        copy.sum = weight;
    } else {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (at < mid)
            copy.left = set(copy.left, lo, mid, at, weight);
        else
            copy.right = set(copy.right, mid, hi, at, weight);
        copy.sum = nodes_[copy.left].sum + nodes_[copy.right].sum;
    }
    nodes_.push_back(copy);
    return static_cast<std::uint32_t>(nodes_.size() - 1);
}

std::uint32_t DayWeights::rootOn(std::int32_t day) const {
    const auto after = std::upper_bound(days_.begin(), days_.end(), day);
    return after == days_.begin() ? emptyRoot_
                                  : roots_[static_cast<std::size_t>(after - days_.begin() - 1)];
}

std::uint64_t DayWeights::total(std::int32_t day) const {
    return size_ == 0 ? 0 : nodes_[rootOn(day)].sum;
}

std::uint32_t DayWeights::pick(std::int32_t day, std::uint64_t below) const {
    std::uint32_t node = rootOn(day);
    std::uint32_t lo = 0;
    std::uint32_t hi = size_;
    while (hi - lo > 1) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        const std::uint64_t left = nodes_[nodes_[node].left].sum;
        if (below < left) {
            node = nodes_[node].left;
            hi = mid;
        } else {
            below -= left;
            node = nodes_[node].right;
            lo = mid;
        }
    }
    return lo;
}
