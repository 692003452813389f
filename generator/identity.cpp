#include "generator/identity.h"

#include "core/civil_days.h"
#include "core/document_dates.h"
#include "core/iban.h"
#include "core/vat_number.h"
#include "generator/identity_lists.h"
#include "generator/random_source.h"

#include <vector>

namespace {

// Shares in 2^32ths of one draw's half.
constexpr std::uint64_t share(double fraction) {
    return static_cast<std::uint64_t>(fraction * 4294967296.0);
}
constexpr std::uint64_t VatShare = share(0.10);      // adults with a VAT number
constexpr std::uint64_t PecShare = share(0.06);      // other adults with certified mail
constexpr std::uint64_t PassportShare = share(0.22); // persons with a passport
constexpr std::uint64_t IdentityStream = 0x6964656e74697479ULL;

AliasTable tableOf(std::span<const WeightedText> list) {
    std::vector<std::uint32_t> weights;
    for (const WeightedText& entry : list)
        weights.push_back(entry.weight);
    return AliasTable(weights);
}

std::uint32_t among(std::uint64_t bits, std::uint32_t n) {
    return static_cast<std::uint32_t>(((bits >> 32) * n) >> 32);
}

void putDigits(char* at, std::uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

void appendNumber(std::string& out, unsigned value) {
    char digits[10];
    char* end = digits + sizeof digits;
    char* at = end;
    do {
        *--at = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    out.append(at, static_cast<std::size_t>(end - at));
}

// The local part as people make theirs: name.surname, initials, a year or a number.
void email(std::uint64_t bits, const IdentityPerson& person, std::string_view domain,
           std::string& out) {
    const std::string_view given = person.givenLetters.empty() ? "x" : person.givenLetters;
    const std::string_view surname = person.surnameLetters.empty() ? "x" : person.surnameLetters;
    const std::uint32_t form = among(bits, 100);
    const char year[2] = {static_cast<char>('0' + person.birth.year % 100 / 10),
                          static_cast<char>('0' + person.birth.year % 10)};
    out.clear();
    if (form < 35) {
        out.append(given).append(1, '.').append(surname);
    } else if (form < 50) {
        out.append(given).append(surname);
    } else if (form < 60) {
        out.append(given.substr(0, 1)).append(1, '.').append(surname);
    } else if (form < 75) {
        out.append(given).append(1, '.').append(surname).append(year, 2);
    } else if (form < 85) {
        out.append(given).append(surname);
        appendNumber(out, 1 + among(bits << 32, 999));
    } else if (form < 93) {
        out.append(surname).append(1, '.').append(given);
    } else {
        out.append(given.substr(0, 1)).append(surname).append(year, 2);
    }
    out += '@';
    out += domain;
}

// A day from first to last, then its document's expiry; drawn again until it is valid today.
template <typename Expiry>
void documentDates(RandomSource& source, DateValue birth, std::int32_t today, Expiry expiry,
                   DateValue& issued, DateValue& expires) {
    const std::int32_t born = DaysFromCivil(birth);
    const std::int32_t first = std::max(born, today - 11 * 366);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::int32_t day =
            first + static_cast<std::int32_t>(
                        among(source.bits(), static_cast<std::uint32_t>(today - first + 1)));
        issued = CivilFromDays(day);
        expires = expiry(birth, issued);
        if (DaysFromCivil(expires) >= today)
            return;
    }
    issued = CivilFromDays(today);
    expires = expiry(birth, issued);
}

} // namespace

std::string_view vatOfficeOf(std::string_view provinceCode) {
    struct Formed {
        std::string_view code, from;
    };
    // Crotone and Vibo Valentia from Catanzaro; Verbano-Cusio-Ossola from Novara; Monza e
    // Brianza from Milano; Fermo from Ascoli Piceno; Barletta-Andria-Trani from Bari; Sud
    // Sardegna from Cagliari.
    static constexpr Formed formed[] = {{"101", "079"}, {"102", "079"}, {"103", "003"},
                                        {"108", "015"}, {"109", "044"}, {"110", "072"},
                                        {"111", "092"}};
    for (const Formed& f : formed)
        if (provinceCode == f.code)
            return f.from;
    return provinceCode;
}

IdentityMaker::IdentityMaker(std::uint64_t seed, std::uint64_t stream, DateValue today)
    : key_(splitMix64(seed ^ splitMix64(IdentityStream + stream))), today_(today),
      todayDays_(DaysFromCivil(today)), banks_(tableOf(bankCodes())), mail_(tableOf(mailDomains())),
      certified_(tableOf(certifiedMailDomains())), accounts_(AccountSpan, splitMix64(key_ + 1)),
      vats_(VatSpan, splitMix64(key_ + 2)), idCards_(IdCardSpan, splitMix64(key_ + 3)),
      passports_(PassportSpan, splitMix64(key_ + 4)) {}

void IdentityMaker::make(std::uint64_t personNumber, const IdentityPerson& person,
                         Identity& identity) const {
    RandomSource source = RandomSource::withCounter(key_ ^ splitMix64(personNumber), 0);
    const int age = ageOn(person.birth, today_);

    identity.postcode = static_cast<std::uint32_t>(source.bits() >> 32);

    const std::uint64_t mail = source.bits();
    identity.email.clear();
    if (age >= 14)
        email(source.bits(), person, mailDomains()[mail_.draw(mail)].text, identity.email);

    // The IBAN: IT, check digits, CIN, ABI, CAB, account.
    const std::uint64_t bank = source.bits();
    char bban[23];
    bban[0] = 'X';
    const std::string_view abi = bankCodes()[banks_.draw(bank)].text;
    std::copy(abi.begin(), abi.end(), bban + 1);
    putDigits(bban + 6, 1000 + among(source.bits(), 99000), 5);
    putDigits(bban + 11, accounts_(personNumber % AccountSpan), 12);
    bban[0] = italianCin(std::string_view(bban + 1, 22));
    const int check = ibanCheckDigits("IT", std::string_view(bban, 23));
    identity.iban[0] = 'I';
    identity.iban[1] = 'T';
    putDigits(identity.iban.data() + 2, static_cast<std::uint64_t>(check), 2);
    std::copy(bban, bban + 23, identity.iban.data() + 4);

    const std::uint64_t shares = source.bits();
    // A residence outside ISTAT's list (a directory of one's own) has no office to give.
    identity.hasVat = age >= 18 && (shares >> 32) < VatShare && person.istatCode.size() == 6;
    if (identity.hasVat) {
        char* vat = identity.vat.data();
        putDigits(vat, 1 + vats_(personNumber % VatSpan), 7);
        const std::string_view office = vatOfficeOf(person.istatCode.substr(0, 3));
        std::copy(office.begin(), office.end(), vat + 7);
        vat[10] = vatCheckDigit(std::string_view(vat, 10));
    }
    identity.pec.clear();
    const std::uint64_t pec = source.bits();
    if (identity.hasVat || (age >= 18 && (pec >> 32) < PecShare)) {
        identity.pec.append(person.givenLetters.empty() ? "x" : person.givenLetters)
            .append(1, '.')
            .append(person.surnameLetters.empty() ? "x" : person.surnameLetters)
            .append(1, '@')
            .append(certifiedMailDomains()[certified_.draw(source.bits())].text);
    }

    // The identity card: CA to CD, five digits, two letters.
    std::uint64_t card = idCards_(personNumber % IdCardSpan);
    char* id = identity.idCard.data();
    id[0] = 'C';
    id[1] = static_cast<char>('A' + card % 4);
    card /= 4;
    putDigits(id + 2, card % 100'000, 5);
    card /= 100'000;
    id[7] = static_cast<char>('A' + card / 26);
    id[8] = static_cast<char>('A' + card % 26);
    documentDates(source, person.birth, todayDays_, identityCardExpiry, identity.idCardIssued,
                  identity.idCardExpires);

    identity.hasPassport = (shares & 0xffffffffULL) < PassportShare;
    if (identity.hasPassport) {
        std::uint64_t number = passports_(personNumber % PassportSpan);
        char* p = identity.passport.data();
        p[0] = 'Y';
        p[1] = static_cast<char>('A' + number % 26);
        putDigits(p + 2, number / 26, 7);
        documentDates(source, person.birth, todayDays_, passportExpiry, identity.passportIssued,
                      identity.passportExpires);
    }
}
