#include "generator/day_weights.h"

#include <algorithm>
#include <numeric>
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
    while ((std::uint64_t{1} << (WayBits * levels_)) < size_)
        ++levels_;
    // The empty tree is one node a level, each of whose ways leads to the one below.
    nodes_.reserve(levels_ + changes.size() * levels_);
    for (unsigned level = 0; level < levels_; ++level) {
        Node node;
        if (level > 0)
            std::fill(std::begin(node.child), std::end(node.child), level - 1);
        nodes_.push_back(node);
    }
    emptyRoot_ = levels_ - 1;
    std::uint32_t root = emptyRoot_;
    // The changes of one day make one version: its nodes, those from ownedFrom on, are changed
    // in place by the later changes of that day instead of being copied again.
    std::uint32_t ownedFrom = static_cast<std::uint32_t>(nodes_.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const auto [day, index, weight] = changes[i];
        set(root, ownedFrom, index, weight);
        if (i + 1 == changes.size() || std::get<0>(changes[i + 1]) != day) {
            days_.push_back(day);
            roots_.push_back(root);
            ownedFrom = static_cast<std::uint32_t>(nodes_.size());
        }
    }
}

void DayWeights::set(std::uint32_t& root, std::uint32_t ownedFrom, std::uint32_t at,
                     std::uint32_t weight) {
    // The path from the root down to the place, each node on it made the version's own.
    std::uint32_t path[11] = {}; // eight ways a level: 11 levels reach 2^32 places
    std::uint32_t parent = 0;
    for (unsigned level = levels_; level-- > 0;) {
        std::uint32_t node =
            level + 1 == levels_
                ? root
                : nodes_[parent].child[(at >> (WayBits * (level + 1))) & (Ways - 1)];
        if (node < ownedFrom) {
            const Node copy = nodes_[node];
            nodes_.push_back(copy);
            node = static_cast<std::uint32_t>(nodes_.size() - 1);
            if (level + 1 == levels_)
                root = node;
            else
                nodes_[parent].child[(at >> (WayBits * (level + 1))) & (Ways - 1)] = node;
        }
        path[level] = node;
        parent = node;
    }
    nodes_[path[0]].sum[at & (Ways - 1)] = weight;
    for (unsigned level = 1; level < levels_; ++level) {
        const Node& below = nodes_[path[level - 1]];
        nodes_[path[level]].sum[(at >> (WayBits * level)) & (Ways - 1)] =
            std::accumulate(std::begin(below.sum), std::end(below.sum), std::uint32_t{0});
    }
}

std::uint32_t DayWeights::rootOn(std::int32_t day) const {
    const auto after = std::upper_bound(days_.begin(), days_.end(), day);
    return after == days_.begin() ? emptyRoot_
                                  : roots_[static_cast<std::size_t>(after - days_.begin() - 1)];
}

std::uint64_t DayWeights::totalOf(std::uint32_t root) const {
    const Node& node = nodes_[root];
    return std::accumulate(std::begin(node.sum), std::end(node.sum), std::uint64_t{0});
}

std::uint64_t DayWeights::total(std::int32_t day) const {
    return size_ == 0 ? 0 : totalOf(rootOn(day));
}

std::uint32_t DayWeights::pick(std::int32_t day, std::uint64_t below) const {
    return pickFrom(rootOn(day), below);
}

std::uint32_t DayWeights::pickShare(std::int32_t day, std::uint32_t share) const {
    const std::uint32_t root = rootOn(day);
    return pickFrom(root, (std::uint64_t{share} * totalOf(root)) >> 32);
}

std::uint32_t DayWeights::pickFrom(std::uint32_t root, std::uint64_t below) const {
    std::uint32_t node = root;
    std::uint32_t index = 0;
    for (unsigned level = levels_; level-- > 0;) {
        const Node& here = nodes_[node];
        unsigned way = 0;
        while (way + 1 < Ways && below >= here.sum[way]) {
            below -= here.sum[way];
            ++way;
        }
        index = (index << WayBits) | way;
        node = here.child[way];
    }
    return index;
}
