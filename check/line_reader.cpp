#include "check/line_reader.h"

#include <algorithm>
#include <cstring>

namespace {

std::string_view withoutCr(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

} // namespace

// Of a line in pieces, only its first keep + 2 bytes are kept: enough to tell a line of keep + 1
// bytes and a CR from a longer one.
void LineReader::spill(std::string_view bytes, std::size_t keep) {
    const std::size_t room = keep + 2 - std::min(long_.size(), keep + 2);
    long_.append(bytes.substr(0, room));
    longLength_ += bytes.size();
    input_.take(bytes.size());
}

std::string_view LineReader::spilled(std::size_t keep) {
    std::string_view line = long_;
    if (longLength_ == long_.size())
        line = withoutCr(line);
    return line.substr(0, keep + 1);
}

std::optional<std::string_view> LineReader::next(std::size_t keep) {
    long_.clear();
    longLength_ = 0;
    bool inPieces = false;
    for (;;) {
        const std::string_view held = input_.held();
        if (const void* found = std::memchr(held.data(), '\n', held.size())) {
            const auto length =
                static_cast<std::size_t>(static_cast<const char*>(found) - held.data());
            if (!inPieces) {
                input_.take(length + 1);
                return withoutCr(held.substr(0, length)).substr(0, keep + 1);
            }
            spill(held.substr(0, length), keep);
            input_.take(1);
            return spilled(keep);
        }
        if (input_.ended()) {
            if (!inPieces && held.empty())
                return std::nullopt;
            spill(held, keep);
            return spilled(keep);
        }
        // Too long already, or a block full: keep its start and read on.
        if (held.size() > keep + 1 || input_.full()) {
            spill(held, keep);
            inPieces = true;
        }
        input_.more();
    }
}
