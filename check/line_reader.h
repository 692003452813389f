#pragma once

#include "check/input_blocks.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The lines of a file: each without its LF and a CR before it, cut after keep + 1 bytes so that
// a longer one is still known for longer than keep, the rest passed over however long. Any
// bytes, NUL and invalid UTF-8 included; a last line without LF counts.
class LineReader {
public:
    explicit LineReader(InputBlocks& input) : input_(input) {}
    // The next line, or nullopt at the end; input.error() then tells whether a read failed.
    std::optional<std::string_view> next(std::size_t keep);

private:
    void spill(std::string_view bytes, std::size_t keep);
    std::string_view spilled(std::size_t keep);

    InputBlocks& input_;
    // A line longer than what the block holds: its first bytes, and how many it had.
    std::string long_;
    std::size_t longLength_ = 0;
};
