#pragma once

#include "bulk/bulk_options.h"
#include "core/taxcode_defect.h"
#include "generator/person_fields.h"
#include "core/record_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// What the rows of every population share: the field names, how a text stands in each format,
// the frame of a run, and pieces of rows escaped once and copied fast.

// What comes before each field's value, at the end of a row, around a plain value, and around
// the rows of a run. With defects, the rows end in the field DefectField.
struct FormatFrame {
    explicit FormatFrame(OutputFormat format, bool defects = false);

    // The header line of csv and tsv when header is true; the opening of the json array.
    std::string prologue(bool header) const;
    std::string epilogue() const;

    OutputFormat format;
    std::array<std::string, PersonFields.size()> leads;
    std::string rowEnd;
    std::string quote; // around a plain value in json
    bool defects = false;
};

// A piece of a row, stored with room after it so that a short one is copied in one move of a
// fixed size.
class RowPiece {
public:
    static constexpr std::size_t Short = 32;

    RowPiece() : RowPiece(std::string()) {}
    explicit RowPiece(std::string text);
    std::size_t size() const { return size_; }
    char* put(char* at) const {
        // A fixed size compiles to a few moves; the bytes past size_ are overwritten after.
        if (size_ <= Short)
            std::memcpy(at, bytes_.data(), Short);
        else
            std::memcpy(at, bytes_.data(), size_);
        return at + size_;
    }

private:
    std::string bytes_;
    std::size_t size_ = 0;
};

// Many row pieces end to end in one buffer, with room after the last, so that a short one is
// copied by a move of a fixed size as a RowPiece is: one allocation for thousands of them.
class RowPieces {
public:
    RowPieces() { starts_.push_back(0); }
    // Room for pieces of about that many bytes in all, so that the buffer is not moved as it grows.
    void reserve(std::size_t pieces, std::size_t bytes) {
        starts_.reserve(pieces + 1);
        bytes_.reserve(bytes + RowPiece::Short);
    }
    void add(std::string_view text) {
        bytes_.append(text);
        starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
    }
    // After the last add().
    void finish() { bytes_.append(RowPiece::Short, '\0'); }
    std::size_t size(std::size_t i) const { return starts_[i + 1] - starts_[i]; }
    std::size_t longest() const {
        std::size_t size = 0;
        for (std::size_t i = 0; i + 1 < starts_.size(); ++i)
            size = std::max<std::size_t>(size, starts_[i + 1] - starts_[i]);
        return size;
    }
    char* put(char* at, std::size_t i) const {
        const std::size_t size = starts_[i + 1] - starts_[i];
        const char* from = bytes_.data() + starts_[i];
        // The bytes past the piece are the next ones' or the room: overwritten after.
        std::memcpy(at, from, size <= RowPiece::Short ? RowPiece::Short : size);
        return at + size;
    }

private:
    std::string bytes_;
    std::vector<std::uint32_t> starts_;
};

// The defect field of each kind, its lead included: by CodeDefect.
std::array<RowPiece, CodeDefectKinds + 1> defectPieces(const FormatFrame& frame);

// value in decimal, zero-padded to width digits.
inline char* writeDigits(char* at, unsigned value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return at + width;
}

// 1 to 999, without padding.
inline char* writeHouseNumber(char* at, unsigned value) {
    return writeDigits(at, value, value >= 100 ? 3 : value >= 10 ? 2 : 1);
}
