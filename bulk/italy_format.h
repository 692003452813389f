#pragma once

#include "bulk/format_text.h"
#include "generator/italy_person.h"
#include "generator/row_defects.h"

#include <array>
#include <string>

// Writes persons of the population italy as UTF-8 rows, in the fields and formats of the window's
// persons (see PersonFormatter): every name, place and residence is escaped here once.
class ItalyFormatter {
public:
    // With defects, the rows end in the field defect, and a row whose defect puts another place
    // in its code shows that place (a row of DefectPlaces::fromItaly of the tables' places).
    ItalyFormatter(OutputFormat format, const ItalyTables& tables, bool defects = false);

    std::string prologue(bool header) const { return frame_.prologue(header); }
    std::string epilogue() const { return frame_.epilogue(); }

    // Writes one row at `at` and returns its end; `at` must have rowRoom() bytes of room. defect:
    // the row's, when the rows end in the field defect (else not read).
    char* writeRow(char* at, const ItalyPerson& person, bool firstOfRun,
                   const RowDefect* defect = nullptr) const;
    std::size_t rowRoom() const { return rowRoom_; }
    // From the start of a row's tax code to the row's end, for a code of 16 letters and digits,
    // on a row without a defect.
    std::size_t taxCodeTail() const {
        return 16 + frame_.quote.size() + (frame_.defects ? defects_[0].size() : 0) +
               frame_.rowEnd.size();
    }

private:
    FormatFrame frame_;
    RowPieces surnames_; // the row's start to the given name's value
    RowPieces female_;   // the given name to the birth date's value
    RowPieces male_;
    std::array<RowPiece, 2> sexes_; // the date's end to the birthplace's value: M, F
    RowPieces places_;              // birthplace, province and code to the mobile's value
    RowPieces addressHeads_;        // the mobile's end into the address, to the street
    RowPieces addressTails_;        // the house number's end to the tax code's value
    RowPieces streets_;             // the street and the space after it
    RowPiece rowEnd_;               // the tax code's end to the row's
    std::array<RowPiece, CodeDefectKinds + 1> defects_; // the field defect, by kind
    std::size_t rowRoom_ = 0;
};
