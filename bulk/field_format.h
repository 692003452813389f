#pragma once

#include "bulk/field_list.h"
#include "generator/identity.h"
#include "generator/italy_person.h"
#include "generator/person_fields.h"
#include "generator/person_maker.h"
#include "core/output_format.h"

#include <array>
#include <string>
#include <vector>

// Writes the columns --fields names, in its order, for persons of either population: the texts
// are FieldValues', escaped and framed here. The identity's are drawn only when one of them is
// asked for.
class FieldFormatter {
public:
    FieldFormatter(OutputFormat format, std::vector<Field> fields,
                   const BirthplaceTable& birthplaces, const IdentityMaker& identity);
    FieldFormatter(OutputFormat format, std::vector<Field> fields, const ItalyTables& tables,
                   const IdentityMaker& identity);

    std::string prologue(bool header) const;
    std::string epilogue() const;

    // Writes one row at `at`, which has rowRoom() bytes, and returns its end.
    // codeAt, when the tax code is a column, is set to where its value's 16 characters start.
    char* writeRow(char* at, const Person& person, bool firstOfRun, std::uint64_t number,
                   const char** codeAt) const;
    char* writeRow(char* at, const ItalyPerson& person, bool firstOfRun, std::uint64_t number,
                   const char** codeAt) const;
    std::size_t rowRoom() const { return rowRoom_; }
    // Whether the tax code is one of the columns, as --unique needs.
    bool wantsTaxCode() const;

    const std::vector<Field>& fields() const { return fields_; }

private:
    char* put(char* at, const FieldRow& row, bool firstOfRun, const char** codeAt) const;
    void sizeRows(std::size_t longestTexts);

    OutputFormat format_;
    std::vector<Field> fields_;
    std::vector<std::string> leads_;
    std::vector<std::string> leadBytes_; // the leads with room after them for a fixed move
    std::vector<char> plain_;            // by column: a text no format escapes
    // By field: every text it can take needs neither quotes nor escapes in this format.
    std::array<bool, FieldNames.size()> plainTexts_{};
    bool json_ = false;
    std::string rowEnd_;
    bool identity_ = false;
    FieldValues values_; // every column's text, which this escapes
    std::size_t rowRoom_ = 0;
};
