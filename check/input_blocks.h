#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// A file read in blocks (of 1 MiB), for the readers of lines and of rows, which take its bytes
// in turn.
class InputBlocks {
public:
    static constexpr std::size_t BlockBytes = 1 << 20;

    // blockBytes: smaller blocks for tests of the readers across their edges; at least 3, the
    // bytes of a byte order mark.
    explicit InputBlocks(int fd, std::size_t blockBytes = BlockBytes)
        : fd_(fd), buffer_(blockBytes) {}

    // The bytes read and not taken yet.
    std::string_view held() const { return {buffer_.data() + start_, end_ - start_}; }
    // Reads on, keeping the bytes not taken; false at the end of the file or on an error, and
    // from then on. A caller that holds a full block takes some of it first.
    bool more();
    void take(std::size_t count) { start_ += count; }
    bool full() const { return end_ - start_ == buffer_.size(); }
    bool ended() const { return ended_; }
    // The read's errno, 0 at the end of the file.
    int error() const { return error_; }

    // Passes over a UTF-8 byte order mark at the very start of the file: an editor's mark of
    // the encoding, not part of the first line.
    void skipByteOrderMark();

private:
    int fd_;
    std::vector<char> buffer_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
    int error_ = 0;
};
