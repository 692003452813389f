#include "check/input_blocks.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

bool InputBlocks::more() {
    if (ended_)
        return false;
    if (start_ == end_) {
        start_ = end_ = 0;
    } else if (start_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
    }
    if (end_ == buffer_.size())
        return true;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (got > 0) {
            end_ += static_cast<std::size_t>(got);
            return true;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error_ = errno;
        ended_ = true;
        return false;
    }
}

void InputBlocks::skipByteOrderMark() {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    // Reads on only while what came may still be the mark: someone typing a short first line
    // sees its record at once.
    while (held().size() < mark.size() && mark.starts_with(held()) && !full() && more()) {
    }
    if (held().substr(0, mark.size()) == mark)
        take(mark.size());
}
