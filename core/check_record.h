#pragma once

#include "core/taxcode_check.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The fields of a check's record, in the order of every output: the csv and tsv header, the JSON
// keys, the library's records.
inline constexpr std::array<std::string_view, 10> CheckFields{
    "tax_code",   "result",   "notes",          "sex",           "birth_date",
    "birthplace", "province", "cadastral_code", "omocode_level", "plain_code"};
inline constexpr std::size_t OmocodeLevelField = 8;

// The code as the check read it, for the output: without the spaces around it (trimCode), a-z
// as A-Z, anything that is not printable UTF-8 and any character that shows nothing (a no-break
// or zero-width space) as \xNN; of a code over MaxCodeInput bytes, its first 32 bytes, spaces
// included, and "...".
void appendCodeAsRead(std::string& out, std::string_view input);

// One check's record as plain UTF-8 texts, a field the code does not tell being nullopt (notes
// are words split by spaces, empty and not nullopt when there are none); each
// output writes it in its own way. The texts live in the record until the
// next fill, the place's as long as the register that gave them.
class CheckRecord {
public:
    CheckRecord() = default;
    CheckRecord(const CheckRecord&) = delete;
    CheckRecord& operator=(const CheckRecord&) = delete;

    // input: the code as it was given, spaces and all.
    void fill(std::string_view input, const CodeCheck& check);
    const std::optional<std::string_view>& field(std::size_t i) const { return fields_[i]; }

private:
    std::string codeAsRead_;
    std::string notes_;
    TaxCodeBytes plain_{};
    char dates_[2 * 11] = {};
    char level_ = '0';
    std::array<std::optional<std::string_view>, CheckFields.size()> fields_;
};
