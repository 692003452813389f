#pragma once

#include "core/date_value.h"
#include "core/keyed_permutation.h"
#include "generator/alias_table.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The fields of a person's identity beyond the tax code and the address: e-mail and certified
// mail, IBAN, VAT number and documents. Each person's are drawn from a source of their
// own, keyed by the seed and the person's number, so that the persons' other fields never change
// for them. The numbers that must not repeat (the account, the VAT holder's number, the documents)
// are keyed permutations of the person's number: a run of at most their span holds each once.

// The names as appendMailLetters (core/mail_letters.h) writes them: ASCII letters and digits.
struct IdentityPerson {
    std::string_view givenLetters;
    std::string_view surnameLetters;
    DateValue birth{};
    std::string_view istatCode; // the residence's six digits; its first three are the province
};

struct Identity {
    std::uint32_t postcode =
        0;             // chooses among the residence's postcodes: n of them by postcode * n >> 32
    std::string email; // empty under 14
    std::string pec;   // empty for most
    std::array<char, 27> iban{};
    bool hasVat = false;
    std::array<char, 11> vat{};
    std::array<char, 9> idCard{};
    DateValue idCardIssued{}, idCardExpires{};
    bool hasPassport = false;
    std::array<char, 9> passport{};
    DateValue passportIssued{}, passportExpires{};
};

// The spans within which the numbers never repeat: any run of at most so many persons.
inline constexpr std::uint64_t AccountSpan = 1'000'000'000'000;   // 12 digits
inline constexpr std::uint64_t VatSpan = 9'999'999;               // 7 digits, not all 0
inline constexpr std::uint64_t IdCardSpan = 4ULL * 100'000 * 676; // CA-CD, 5 digits, 2 letters
inline constexpr std::uint64_t PassportSpan = 26ULL * 10'000'000; // YA-YZ, 7 digits

class IdentityMaker {
public:
    // Documents are valid on today, and the ages that decide the fields are those of today. The
    // stream tells apart the populations of one seed, so that they share no numbers.
    IdentityMaker(std::uint64_t seed, std::uint64_t stream, DateValue today);
    void make(std::uint64_t personNumber, const IdentityPerson& person, Identity& identity) const;

private:
    std::uint64_t key_;
    DateValue today_;
    std::int32_t todayDays_;
    AliasTable banks_, mail_, certified_;
    KeyedPermutation accounts_, vats_, idCards_, passports_;
};

// The three digits of the VAT office of a province by its ISTAT code: the code itself, or for a
// province formed after 1992 (codes above 100) the one it was formed from, as the agency's
// offices were numbered 001 to 100.
std::string_view vatOfficeOf(std::string_view provinceCode);
