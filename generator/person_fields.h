#pragma once

#include "core/date_value.h"
#include "directory/place_lives.h"
#include "generator/identity.h"
#include "generator/italy_person.h"
#include "generator/person_maker.h"
#include "generator/residence_facts.h"
#include "generator/row_defects.h"
#include "generator/street_draws.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Every field a person has, in the order of --fields all: the header names, the JSON keys, the
// library's records. The first ten are the default columns, in their default order. A new field
// goes at the end of this list and of FieldNames, with its text in FieldValues.
enum class Field {
    Surname,
    GivenName,
    BirthDate,
    Sex,
    Birthplace,
    Province,
    CadastralCode,
    Mobile,
    Address,
    TaxCode,
    Street,
    HouseNumber,
    Postcode,
    ResidenceMunicipality,
    ResidenceProvince,
    ResidenceRegion,
    ResidenceIstatCode,
    Email,
    Pec,
    Iban,
    VatNumber,
    IdCardNumber,
    IdCardIssued,
    IdCardExpires,
    PassportNumber,
    PassportIssued,
    PassportExpires,
};

inline constexpr std::array<std::string_view, 27> FieldNames{"surname",
                                                             "given_name",
                                                             "birth_date",
                                                             "sex",
                                                             "birthplace",
                                                             "province",
                                                             "cadastral_code",
                                                             "mobile",
                                                             "address",
                                                             "tax_code",
                                                             "street",
                                                             "house_number",
                                                             "postcode",
                                                             "residence_municipality",
                                                             "residence_province",
                                                             "residence_region",
                                                             "residence_istat_code",
                                                             "email",
                                                             "pec",
                                                             "iban",
                                                             "vat_number",
                                                             "id_card_number",
                                                             "id_card_issued",
                                                             "id_card_expires",
                                                             "passport_number",
                                                             "passport_issued",
                                                             "passport_expires"};

// The default columns: the first ten fields.
inline constexpr std::span<const std::string_view, 10> PersonFields{FieldNames.data(), 10};

// The last field of rows with defects: the defect's word, empty on a row without one.
inline constexpr std::string_view DefectField = "defect";

inline std::string_view fieldName(Field field) {
    return FieldNames[static_cast<std::size_t>(field)];
}

// Whether the field is one of the identity's, drawn by an IdentityMaker.
inline bool isIdentityField(Field field) {
    return static_cast<std::size_t>(field) >= static_cast<std::size_t>(Field::Street);
}

// Why a list of field names was refused, and the name at fault.
struct FieldListError {
    enum Kind { Unknown, Twice, Empty } kind;
    std::string name;
};

// "all", or names separated by commas, each once.
std::variant<std::vector<Field>, FieldListError> parseFieldList(std::string_view text);

// What stands between a residence's place and its street in the address field: "Ortona - Via
// Roma 12/A", the same municipality, street and house number as the residence's own fields.
inline constexpr std::string_view AddressStreetLead = " - ";

// The window's pools and places in UTF-8, turned once.
class WindowTexts {
public:
    explicit WindowTexts(const BirthplaceTable& birthplaces);

    struct Place {
        std::string name, province, code;
    };
    const std::vector<std::string>& surnames() const { return surnames_; }
    const std::vector<std::string>& givenNames() const { return givenNames_; }
    // Each street of the pool with its kind: "Via Rossa".
    const std::vector<std::string>& streets() const { return streets_; }
    // By BirthplaceTable::pairIndex; empty texts for a pair that misses.
    const std::vector<Place>& places() const { return places_; }

private:
    std::vector<std::string> surnames_, givenNames_, streets_;
    std::vector<Place> places_;
};

// One row's texts, by field: views into the row's own buffers and into the tables, valid until
// the next fill. Those not asked for stay empty.
struct FieldRow {
    std::array<std::string_view, FieldNames.size()> text{};
    std::string_view defect; // the defect's word; empty on a row without one
    std::string_view operator[](Field field) const { return text[static_cast<std::size_t>(field)]; }

    // The buffers the views may point into.
    char birthDate[10];
    char mobile[11];
    std::string address;
    char houseNumber[HouseNumberRoom];
    char taxCode[16];
    std::string taxCodeText; // a code that is not 16 ASCII characters
    std::string place[3];
    Identity identity;
    char dates[4][10];
};

// The one source of every field's text, for the persons of either population: the bulk rows
// escape them, the library hands them out as they are. The identity's fields are drawn only when
// identity is asked for; a row's defect, when given, changes its code and, for a place defect,
// its birthplace, as the rows of --defects show them.
class FieldValues {
public:
    // defectPlaces: the records the defects' DefectPlaces was made from (fromRecords).
    FieldValues(const BirthplaceTable& birthplaces, const IdentityMaker& identity,
                const std::vector<larvanto::PlaceLives::Record>* defectPlaces = nullptr);
    FieldValues(const ItalyTables& tables, const IdentityMaker& identity);

    // Person number `number` of the sequence.
    void fill(const Person& person, std::uint64_t number, bool identity, FieldRow& row) const;
    void fill(const ItalyPerson& person, std::uint64_t number, bool identity, FieldRow& row) const;
    // The defect's code, place and word in place of the person's.
    void applyDefect(const RowDefect& defect, FieldRow& row) const;

    // The longest the texts of the names and places of one row may be, together.
    std::size_t longestTexts() const { return longestTexts_; }
    const WindowTexts* window() const { return window_ ? &*window_ : nullptr; }
    const ItalyTables* italy() const { return tables_; }
    const std::vector<const ResidenceFacts*>& residenceFacts() const { return residenceFacts_; }

private:
    void identityValues(FieldRow& row, std::uint64_t number, std::string_view given,
                        std::string_view surname, DateValue birth,
                        const ResidenceFacts* facts) const;

    const IdentityMaker* maker_;
    std::optional<WindowTexts> window_;
    const ItalyTables* tables_ = nullptr;
    const std::vector<larvanto::PlaceLives::Record>* defectPlaces_ = nullptr;
    // The names' letters for e-mail addresses, by name: the window's pools, or the surnames and
    // the given names of each sex.
    std::vector<std::string> surnameLetters_, givenLetters_, femaleLetters_;
    // By pair of letters for the window, by residence for the population italy.
    std::vector<const ResidenceFacts*> residenceFacts_;
    std::size_t longestTexts_ = 0;
};
