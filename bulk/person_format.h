#pragma once

#include "bulk/bulk_options.h"
#include "bulk/format_text.h"
#include "directory/place_lives.h"
#include "generator/person_maker.h"
#include "generator/row_defects.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Writes persons as UTF-8 rows. csv: RFC 4180 (CRLF line ends, a field quoted only when it holds
// a comma, a quote or a line break); tsv: tabs and LF; json: one array with an object a line;
// jsonl: one object a line. A run's bytes are prologue, its rows in order, then epilogue: a row
// depends only on its person and on whether it is the run's first (json puts a comma before the
// others), so rows made apart join into the same bytes.
class PersonFormatter {
public:
    // Everything that depends only on the pools and the directory is escaped here once. With
    // defectPlaces (the records DefectPlaces::fromRecords was made from), the rows end in the
    // field defect, and a row whose defect puts another place in its code shows that place.
    PersonFormatter(OutputFormat format, const BirthplaceTable& birthplaces,
                    const std::vector<larvanto::PlaceLives::Record>* defectPlaces = nullptr);

    // The header line of csv and tsv when header is true; the opening of the json array.
    std::string prologue(bool header) const;
    std::string epilogue() const;

    // Writes one row at `at` and returns its end. The row may write scratch bytes past its end:
    // `at` must have rowRoom() bytes of room. defect: the row's, when the rows end in the field
    // defect (else not read).
    char* writeRow(char* at, const Person& person, bool firstOfRun,
                   const RowDefect* defect = nullptr) const;
    std::size_t rowRoom() const { return rowRoom_; }
    // From the start of a row's tax code to the row's end, for a code of 16 letters and digits,
    // which every format writes as it is, on a row without a defect.
    std::size_t taxCodeTail() const {
        return 16 + frame_.quote.size() + (frame_.defects ? defects_[0].size() : 0) +
               frame_.rowEnd.size();
    }
    void appendRow(std::string& out, const Person& person, bool firstOfRun,
                   const RowDefect* defect = nullptr) const;

private:
    using Piece = RowPiece;

    FormatFrame frame_;
    std::vector<Piece> names_;        // up to the birth date's value, by surname and given name
    Piece afterDate_;                 // from the end of the date to the birthplace's value
    std::vector<Piece> places_;       // birthplace to the mobile's value, by pair of letters
    std::vector<Piece> addressHeads_; // from the mobile's end into the address, to the street
    std::array<Piece, 25> streets_;   // the street and the space after it
    std::vector<Piece> addressTails_; // from the house number to the tax code's value
    Piece rowEndPiece_;
    std::array<Piece, CodeDefectKinds + 1> defects_; // the field defect, by kind
    RowPieces defectPlaces_;                         // as places_, by record
    std::size_t rowRoom_ = 0;
};
