#include "generator/alias_table.h"

#include <stdexcept>

AliasTable::AliasTable(std::span<const std::uint32_t> weights) {
    const std::uint64_t n = weights.size();
    for (const std::uint32_t weight : weights)
        total_ += weight;
    if (n == 0 || n > 0xffffffffULL || total_ == 0 || total_ > 0xffffffffULL)
        throw std::invalid_argument("alias table: no weight, or too many");

    // Each column holds `total` of the scaled weights weight * n; a column below that is topped
    // up from one above, which then counts as below or above by what it keeps.
    std::vector<std::uint64_t> scaled(weights.begin(), weights.end());
    std::vector<std::uint32_t> small;
    std::vector<std::uint32_t> large;
    for (std::uint32_t i = 0; i < n; ++i) {
        scaled[i] *= n;
        (scaled[i] < total_ ? small : large).push_back(i);
    }
    columns_.assign(n, Column{});
    while (!small.empty() && !large.empty()) {
        const std::uint32_t less = small.back();
        small.pop_back();
        const std::uint32_t more = large.back();
        columns_[less] = {static_cast<std::uint32_t>(scaled[less]), more};
        scaled[more] -= total_ - scaled[less];
        if (scaled[more] < total_) {
            large.pop_back();
            small.push_back(more);
        }
    }
    // What is left holds exactly total each: the sums are integers, so nothing is lost.
    for (const std::uint32_t i : large)
        columns_[i] = {static_cast<std::uint32_t>(total_), i};
    for (const std::uint32_t i : small)
        columns_[i] = {static_cast<std::uint32_t>(total_), i};
}
