#pragma once

#include "check/input_blocks.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The columns a row is checked by, in the order of RowColumns::names.
enum class RowColumn : std::size_t { TaxCode, Surname, GivenName, BirthDate, Sex, CadastralCode };

// The columns of a header line, by their names.
struct RowColumns {
    static constexpr std::array<std::string_view, 6> names = {
        "tax_code", "surname", "given_name", "birth_date", "sex", "cadastral_code"};

    char delimiter = ',';
    bool quotes = true; // csv
    // The index of each column among those of the line; -1 for one it lacks.
    std::array<int, names.size()> index = {-1, -1, -1, -1, -1, -1};

    int of(RowColumn column) const { return index[static_cast<std::size_t>(column)]; }
};

// A header is read whole up to this; a longer one is refused.
inline constexpr std::size_t MaxHeaderBytes = 1 << 20;

// The header's columns when line (the first line, cut after MaxHeaderBytes + 1 bytes) is a header:
// one that names a column tax_code (case-blind, spaces around it allowed). Tabs make it tsv, else
// it is csv. Of a line that was cut, the name it was cut in is not read.
std::optional<RowColumns> readHeader(std::string_view line);

// The rows after a header: records of tsv (fields split by tabs, a record a line) or of csv (RFC
// 4180: a field in quotes may hold commas, quotes doubled and line breaks; a record ends at a
// line break outside quotes, and a quote left open takes the rest of the file). A CR before the
// LF that ends a record is not part of it. Rows of any length: only the fields of the columns the
// header names are kept, the tax code up to MaxCodeInput + 1 bytes (so that a longer one is still
// known for too long), the others up to MaxRowFieldBytes.
class RowReader {
public:
    static constexpr std::size_t MaxRowFieldBytes = 1 << 20;

    RowReader(InputBlocks& input, const RowColumns& columns);

    // Reads the next row; false at the end, input.error() then telling whether a read failed.
    bool next();
    // The row's field of column: nullopt when the header lacks the column, empty when the row
    // ends before it.
    std::optional<std::string_view> field(RowColumn column) const;

private:
    struct Kept {
        RowColumn column;
        std::size_t bound;
        std::string text;
        std::size_t length = 0; // the field's bytes, kept or not
    };

    void startField();
    void add(std::string_view bytes);
    void endField();
    void dropLineEndCr(bool crLast);

    InputBlocks& input_;
    RowColumns columns_;
    std::vector<int> keptOf_; // by the index of a column: its place in kept_, or -1
    std::vector<Kept> kept_;
    std::size_t field_ = 0;   // the index of the field being read
    Kept* current_ = nullptr; // its place in kept_, if it is kept
};
