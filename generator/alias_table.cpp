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
    owned_.assign(n, Column{});
    columns_ = owned_.data();
    size_ = static_cast<std::uint32_t>(n);
    while (!small.empty() && !large.empty()) {
        const std::uint32_t less = small.back();
        small.pop_back();
        const std::uint32_t more = large.back();
        owned_[less] = {static_cast<std::uint32_t>(scaled[less]), more};
        scaled[more] -= total_ - scaled[less];
        if (scaled[more] < total_) {
            large.pop_back();
            small.push_back(more);
        }
    }
    // What is left holds exactly total each: the sums are integers, so nothing is lost.
    for (const std::uint32_t i : large)
        owned_[i] = {static_cast<std::uint32_t>(total_), i};
    for (const std::uint32_t i : small)
        owned_[i] = {static_cast<std::uint32_t>(total_), i};
}

AliasTable AliasTable::over(std::span<const Column> columns, std::uint64_t total) {
    AliasTable table;
    table.columns_ = columns.data();
    table.size_ = static_cast<std::uint32_t>(columns.size());
    table.total_ = total;
    return table;
}

AliasTable::AliasTable(const AliasTable& other)
    : owned_(other.owned_), columns_(owned_.empty() ? other.columns_ : owned_.data()),
      size_(other.size_), total_(other.total_) {}

AliasTable& AliasTable::operator=(const AliasTable& other) {
    if (this != &other) {
        owned_ = other.owned_;
        columns_ = owned_.empty() ? other.columns_ : owned_.data();
        size_ = other.size_;
        total_ = other.total_;
    }
    return *this;
}
