#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The columns a bulk run can write, by the names of the header and of the JSON keys. The first ten
// are the default columns, in their default order.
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

inline std::string_view fieldName(Field field) {
    return FieldNames[static_cast<std::size_t>(field)];
}

// "all", or names separated by commas, each once. The error is one line that names the field at
// fault: "--fields: unknown field 'x'.", "--fields: 'iban' is given twice.", "--fields: an empty
// field name (two commas, or one at an end)."
std::variant<std::vector<Field>, std::string> parseFieldList(std::string_view text);
