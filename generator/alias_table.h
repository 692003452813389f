#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct AliasTableColumn {
    std::uint32_t threshold = 0; // 0 to total
    std::uint32_t alias = 0;
};

// A weighted draw in constant time (Vose's alias method), in integers so that the same weights give
// the same draws on every machine. Column i is taken with probability 1/n; within it, the entry
// itself when a second uniform number in [0, total) falls below its threshold, else its alias.
// Both numbers come from one 64-bit output (its high and low halves), so either is off the exact
// probability by less than 2^-32.
class AliasTable {
public:
    AliasTable() = default;
    // Weights need not be normalised; their sum must be from 1 to 2^32 - 1, and there may be at
    // most 2^32 - 1 of them. Entries of weight 0 are never drawn.
    explicit AliasTable(std::span<const std::uint32_t> weights);
    // A table over columns made before, e.g. at build time, which it reads in place: they must
    // outlive it.
    static AliasTable over(std::span<const AliasTableColumn> columns, std::uint64_t total);

    AliasTable(const AliasTable& other);
    AliasTable& operator=(const AliasTable& other);
    AliasTable(AliasTable&&) noexcept = default; // a moved vector keeps its buffer
    AliasTable& operator=(AliasTable&&) noexcept = default;

    std::uint32_t size() const { return size_; }
    std::uint64_t total() const { return total_; }

    using Column = AliasTableColumn;
    const Column& column(std::uint32_t index) const { return columns_[index]; }
    std::span<const Column> columns() const { return {columns_, size_}; }

    // The two numbers of one 64-bit random output: its column, and the number in [0, total)
    // that the column's threshold is held against.
    std::uint32_t columnOf(std::uint64_t bits) const {
        return static_cast<std::uint32_t>(((bits >> 32) * size()) >> 32);
    }
    std::uint32_t belowOf(std::uint64_t bits) const {
        return static_cast<std::uint32_t>(((bits & 0xffffffffULL) * total_) >> 32);
    }

    // The entry drawn by one 64-bit random output.
    std::uint32_t draw(std::uint64_t bits) const {
        const std::uint32_t index = columnOf(bits);
        const Column& c = columns_[index];
        return belowOf(bits) < c.threshold ? index : c.alias;
    }

private:
    std::vector<Column> owned_; // empty for a table over columns made before
    const Column* columns_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint64_t total_ = 0;
};
