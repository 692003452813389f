#include "bulk/field_format.h"

#include "bulk/format_text.h"
#include "core/mail_letters.h"
#include "core/utf8.h"
#include "generator/draws.h"
#include "generator/identity_lists.h"
#include "output/record_text.h"

#include <algorithm>
#include <cstring>

namespace {

// The moves of copyShort; every text it copies has that many bytes of room after it.
constexpr std::size_t Short = 32;

bool isIdentityField(Field field) {
    return static_cast<std::size_t>(field) >= static_cast<std::size_t>(Field::Street);
}

// The identity's texts that hold only letters, digits and . @ / - and spaces, which no format
// escapes or quotes: all but the names that come from the directory and the lists.
bool isPlainField(Field field) {
    return isIdentityField(field) && field != Field::Street &&
           field != Field::ResidenceMunicipality && field != Field::ResidenceRegion;
}

// Whether putValue would write text as it is (between quotes in json).
bool plainIn(OutputFormat format, std::string_view text) {
    switch (format) {
    case OutputFormat::Tsv:
        return true;
    case OutputFormat::Csv:
        return !formatQuotes(format, text);
    case OutputFormat::Json:
    case OutputFormat::Jsonl:
        return std::none_of(text.begin(), text.end(), [](char c) {
            return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
        });
    }
    return false;
}

// Whether every text of a list is plain in the format.
template <typename Texts, typename Text>
bool allPlain(OutputFormat format, const Texts& texts, Text text) {
    return std::all_of(texts.begin(), texts.end(),
                       [&](const auto& entry) { return plainIn(format, text(entry)); });
}

// Copies size bytes from text, which has room after them; a short one by one move of a fixed
// size, the row having room too.
char* copyShort(char* at, const char* text, std::size_t size) {
    if (size <= Short)
        std::memcpy(at, text, Short);
    else
        std::memcpy(at, text, size);
    return at + size;
}

char* putPlain(char* at, bool quotes, std::string_view text) {
    if (quotes)
        *at++ = '"';
    std::memcpy(at, text.data(), text.size());
    at += text.size();
    if (quotes)
        *at++ = '"';
    return at;
}

// The value as appendFormatValue writes it, straight into the row.
char* putValue(char* at, OutputFormat format, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    switch (format) {
    case OutputFormat::Tsv:
        std::memcpy(at, text.data(), text.size());
        return at + text.size();
    case OutputFormat::Csv:
        if (std::none_of(text.begin(), text.end(),
                         [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; })) {
            std::memcpy(at, text.data(), text.size());
            return at + text.size();
        }
        *at++ = '"';
        for (const char c : text) {
            if (c == '"')
                *at++ = '"';
            *at++ = c;
        }
        *at++ = '"';
        return at;
    case OutputFormat::Json:
    case OutputFormat::Jsonl:
        *at++ = '"';
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                *at++ = '\\';
                *at++ = c;
            } else if (byte < 0x20) {
                std::memcpy(at, "\\u00", 4);
                at[4] = hex[byte >> 4];
                at[5] = hex[byte & 0xF];
                at += 6;
            } else {
                *at++ = c;
            }
        }
        *at++ = '"';
        return at;
    }
    return at;
}

// The most bytes putValue writes for text of that many bytes.
std::size_t escapedRoom(std::size_t bytes) {
    return 6 * bytes + 2;
}

char* isoDate(char* at, DateValue date) {
    at = writeDigits(at, static_cast<unsigned>(date.year), 4);
    *at++ = '-';
    at = writeDigits(at, static_cast<unsigned>(date.month), 2);
    *at++ = '-';
    return writeDigits(at, static_cast<unsigned>(date.day), 2);
}

std::vector<std::string> mailLetters(const std::vector<std::string>& names) {
    std::vector<std::string> letters(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        appendMailLetters(letters[i], names[i]);
    return letters;
}

std::vector<std::string> mailLetters(const NameList& list) {
    std::vector<std::string> letters(list.names.size());
    for (std::size_t i = 0; i < list.names.size(); ++i)
        appendMailLetters(letters[i], list.names[i].utf8);
    return letters;
}

std::string trimmed(const std::u16string& text) {
    std::string utf8 = toUtf8(text);
    const std::size_t first = utf8.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return utf8.substr(first, utf8.find_last_not_of(' ') - first + 1);
}

} // namespace

struct FieldFormatter::Values {
    std::array<std::string_view, FieldNames.size()> text{};
    char birthDate[10];
    char mobile[11];
    std::string address;
    char taxCode[16];
    std::string taxCodeText; // a code that is not 16 ASCII characters
    Identity identity;
    char dates[4][10];
};

FieldFormatter::FieldFormatter(OutputFormat format, std::vector<Field> fields,
                               const BirthplaceTable& birthplaces, const IdentityMaker& identity)
    : format_(format), fields_(std::move(fields)), maker_(&identity), birthplaces_(&birthplaces) {
    std::size_t longest = 0;
    for (const auto name : surnamePool) {
        surnames_.push_back(toUtf8(name));
        longest = std::max(longest, surnames_.back().size());
    }
    std::size_t longestGiven = 0;
    for (const auto name : givenNamePool) {
        givenNames_.push_back(toUtf8(name));
        longestGiven = std::max(longestGiven, givenNames_.back().size());
    }
    for (const auto street : streetPool)
        streets_.push_back(toUtf8(street));
    surnameLetters_ = mailLetters(surnames_);
    givenLetters_ = mailLetters(givenNames_);
    std::size_t longestPlace = 0;
    residenceFacts_.resize(BirthplaceTable::Pairs, nullptr);
    for (int first = 1; first <= BirthplaceTable::Letters; ++first) {
        for (int second = 1; second <= BirthplaceTable::Letters; ++second) {
            const larvanto::MunicipalityRecord* record = birthplaces.at(first, second);
            if (!record)
                continue;
            const auto pair = static_cast<std::size_t>(BirthplaceTable::pairIndex(first, second));
            residenceFacts_[pair] = residenceFactsOf(trimmed(record->code));
            longestPlace = std::max(longestPlace, toUtf8(record->name).size() +
                                                      toUtf8(record->province).size() +
                                                      toUtf8(record->code).size());
        }
    }
    const auto same = [](const std::string& text) -> std::string_view { return text; };
    plainTexts_[static_cast<std::size_t>(Field::Surname)] = allPlain(format, surnames_, same);
    plainTexts_[static_cast<std::size_t>(Field::GivenName)] = allPlain(format, givenNames_, same);
    bool places = true;
    for (int first = 1; first <= BirthplaceTable::Letters; ++first) {
        for (int second = 1; second <= BirthplaceTable::Letters; ++second) {
            if (const larvanto::MunicipalityRecord* record = birthplaces.at(first, second))
                places = places && plainIn(format, toUtf8(record->name)) &&
                         plainIn(format, toUtf8(record->province)) &&
                         plainIn(format, toUtf8(record->code));
        }
    }
    for (const Field field : {Field::Birthplace, Field::Province, Field::CadastralCode,
                              Field::Address, Field::TaxCode, Field::ResidenceMunicipality})
        plainTexts_[static_cast<std::size_t>(field)] = places && allPlain(format, streets_, same);
    sizeRows(longest + longestGiven + 2 * longestPlace);
}

FieldFormatter::FieldFormatter(OutputFormat format, std::vector<Field> fields,
                               const ItalyTables& tables, const IdentityMaker& identity)
    : format_(format), fields_(std::move(fields)), maker_(&identity), tables_(&tables) {
    std::size_t longestNames = 0;
    for (const auto* list :
         {&tables.names().surnames, &tables.names().female, &tables.names().male}) {
        std::size_t longest = 0;
        for (const NameList::Name& name : list->names)
            longest = std::max(longest, name.utf8.size());
        longestNames += longest;
    }
    std::size_t longestPlace = 0;
    for (const ItalyPlace& place : tables.places())
        longestPlace =
            std::max(longestPlace, place.name.size() + place.province.size() + place.code.size());
    for (const ItalyResidence& residence : tables.residences()) {
        residenceFacts_.push_back(residenceFactsOf(residence.code));
        longestPlace = std::max(longestPlace, 2 * residence.name.size());
    }
    for (const auto street : streetPool)
        streets_.push_back(toUtf8(street));
    surnameLetters_ = mailLetters(tables.names().surnames);
    femaleLetters_ = mailLetters(tables.names().female);
    givenLetters_ = mailLetters(tables.names().male);
    const auto name = [](const NameList::Name& entry) -> std::string_view { return entry.utf8; };
    plainTexts_[static_cast<std::size_t>(Field::Surname)] =
        allPlain(format, tables.names().surnames.names, name);
    plainTexts_[static_cast<std::size_t>(Field::GivenName)] =
        allPlain(format, tables.names().female.names, name) &&
        allPlain(format, tables.names().male.names, name);
    const bool places = std::all_of(
        tables.places().begin(), tables.places().end(), [format](const ItalyPlace& place) {
            return plainIn(format, place.name) && plainIn(format, place.province) &&
                   plainIn(format, place.code);
        });
    for (const Field field : {Field::Birthplace, Field::Province, Field::CadastralCode})
        plainTexts_[static_cast<std::size_t>(field)] = places;
    const bool residences = allPlain(
        format, tables.residences(),
        [](const ItalyResidence& residence) -> std::string_view { return residence.name; });
    plainTexts_[static_cast<std::size_t>(Field::ResidenceMunicipality)] = residences;
    plainTexts_[static_cast<std::size_t>(Field::Address)] =
        residences && allPlain(format, streets_,
                               [](const std::string& text) -> std::string_view { return text; });
    // Four capital letters or digits in every cadastral code.
    plainTexts_[static_cast<std::size_t>(Field::TaxCode)] = true;
    sizeRows(longestNames + 2 * longestPlace);
}

void FieldFormatter::sizeRows(std::size_t longestTexts) {
    const bool json = format_ == OutputFormat::Json || format_ == OutputFormat::Jsonl;
    json_ = json;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        std::string lead;
        if (json)
            lead.append(i == 0 ? "{\"" : ",\"").append(fieldName(fields_[i])).append("\":");
        else if (i > 0)
            lead.push_back(format_ == OutputFormat::Csv ? ',' : '\t');
        leads_.push_back(lead);
        const Field field = fields_[i];
        const bool fixed = field == Field::BirthDate || field == Field::Sex ||
                           field == Field::Mobile || isPlainField(field);
        const auto texts = [this](std::span<const WeightedText> list) {
            return allPlain(format_, list, [](const WeightedText& entry) { return entry.text; });
        };
        const bool listed = (field == Field::Street && texts(streetNames())) ||
                            (field == Field::ResidenceRegion &&
                             std::all_of(residenceFacts_.begin(), residenceFacts_.end(),
                                         [this](const ResidenceFacts* facts) {
                                             return !facts || plainIn(format_, facts->region);
                                         }));
        plain_.push_back(fixed || listed || plainTexts_[static_cast<std::size_t>(field)] ? 1 : 0);
        identity_ = identity_ || isIdentityField(fields_[i]);
    }
    rowEnd_ = format_ == OutputFormat::Csv    ? "\r\n"
              : format_ == OutputFormat::Tsv  ? "\n"
              : format_ == OutputFormat::Json ? "}"
                                              : "}\n";
    // Every text of a row, escaped at worst, the leads, the street and e-mail lists' longest.
    std::size_t leads = 0;
    for (const std::string& lead : leads_)
        leads += lead.size();
    std::size_t lists = 0;
    for (const auto list : {streetNames(), mailDomains(), certifiedMailDomains()}) {
        std::size_t longest = 0;
        for (const WeightedText& entry : list)
            longest = std::max(longest, entry.text.size());
        lists += longest;
    }
    rowRoom_ = 2 + leads + rowEnd_.size() + escapedRoom(3 * longestTexts + lists + 400) + Short;
    for (const std::string& lead : leads_) {
        leadBytes_.emplace_back(lead);
        leadBytes_.back().resize(lead.size() + Short, '\0');
    }
}

std::string FieldFormatter::prologue(bool header) const {
    if (format_ == OutputFormat::Json)
        return "[\n";
    if (format_ == OutputFormat::Jsonl || !header)
        return {};
    std::string line;
    for (std::size_t i = 0; i < fields_.size(); ++i)
        line.append(leads_[i]).append(fieldName(fields_[i]));
    return line + rowEnd_;
}

std::string FieldFormatter::epilogue() const {
    return format_ == OutputFormat::Json ? "\n]\n" : "";
}

bool FieldFormatter::wantsTaxCode() const {
    return std::find(fields_.begin(), fields_.end(), Field::TaxCode) != fields_.end();
}

void FieldFormatter::identityValues(Values& values, std::uint64_t number, std::string_view given,
                                    std::string_view surname, DateValue birth,
                                    const ResidenceFacts* facts) const {
    Identity& id = values.identity;
    maker_->make(number, {given, surname, birth, facts ? facts->istatCode : std::string_view()},
                 id);
    auto& text = values.text;
    const auto set = [&text](Field field, std::string_view value) {
        text[static_cast<std::size_t>(field)] = value;
    };
    set(Field::Street, streetNames()[id.street].text);
    set(Field::HouseNumber, id.houseNumber);
    if (facts) {
        if (!facts->postcodes.empty())
            set(Field::Postcode,
                facts->postcodes[(std::uint64_t{id.postcode} * facts->postcodes.size()) >> 32]);
        set(Field::ResidenceProvince, facts->province);
        set(Field::ResidenceRegion, facts->region);
        set(Field::ResidenceIstatCode, facts->istatCode);
    }
    set(Field::Email, id.email);
    set(Field::Pec, id.pec);
    set(Field::Iban, std::string_view(id.iban.data(), id.iban.size()));
    if (id.hasVat)
        set(Field::VatNumber, std::string_view(id.vat.data(), id.vat.size()));
    set(Field::IdCardNumber, std::string_view(id.idCard.data(), id.idCard.size()));
    isoDate(values.dates[0], id.idCardIssued);
    isoDate(values.dates[1], id.idCardExpires);
    set(Field::IdCardIssued, std::string_view(values.dates[0], 10));
    set(Field::IdCardExpires, std::string_view(values.dates[1], 10));
    if (id.hasPassport) {
        set(Field::PassportNumber, std::string_view(id.passport.data(), id.passport.size()));
        isoDate(values.dates[2], id.passportIssued);
        isoDate(values.dates[3], id.passportExpires);
        set(Field::PassportIssued, std::string_view(values.dates[2], 10));
        set(Field::PassportExpires, std::string_view(values.dates[3], 10));
    }
}

char* FieldFormatter::put(char* at, const Values& values, bool firstOfRun,
                          const char** codeAt) const {
    if (format_ == OutputFormat::Json && !firstOfRun) {
        *at++ = ',';
        *at++ = '\n';
    }
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        at = copyShort(at, leadBytes_[i].data(), leads_[i].size());
        if (codeAt && fields_[i] == Field::TaxCode)
            *codeAt = at + (format_ == OutputFormat::Csv || format_ == OutputFormat::Tsv ? 0 : 1);
        const std::string_view text = values.text[static_cast<std::size_t>(fields_[i])];
        at = plain_[i] ? putPlain(at, json_, text) : putValue(at, format_, text);
    }
    std::memcpy(at, rowEnd_.data(), rowEnd_.size());
    return at + rowEnd_.size();
}

namespace {

// The tax code as text: nearly always 16 ASCII letters and digits, copied without converting.
std::string_view taxCodeText(const std::u16string& code, char (&ascii)[16], std::string& other) {
    const bool plain = code.size() == 16 &&
                       std::all_of(code.begin(), code.end(), [](char16_t c) { return c < 0x80; });
    if (!plain) {
        other = toUtf8(code);
        return other;
    }
    for (std::size_t i = 0; i < 16; ++i)
        ascii[i] = static_cast<char>(code[i]);
    return std::string_view(ascii, 16);
}

void composeAddress(std::string& out, std::string_view municipality, std::string_view street,
                    int number) {
    out.assign(municipality).append(" - Via ").append(street).push_back(' ');
    char digits[3];
    const char* end = writeHouseNumber(digits, static_cast<unsigned>(number));
    out.append(digits, static_cast<std::size_t>(end - digits));
}

} // namespace

char* FieldFormatter::writeRow(char* at, const Person& person, bool firstOfRun,
                               std::uint64_t number, const char** codeAt) const {
    thread_local Values values;
    thread_local std::string place[3];
    values.text = {};
    auto& text = values.text;
    const auto set = [&text](Field field, std::string_view value) {
        text[static_cast<std::size_t>(field)] = value;
    };
    const std::string& surname = surnames_[static_cast<std::size_t>(person.surname.scelta - 1)];
    const std::string& given = givenNames_[static_cast<std::size_t>(person.givenName.scelta - 1)];
    const DateValue birth{person.birthDate.anno, person.birthDate.mese, person.birthDate.giorno};
    set(Field::Surname, surname);
    set(Field::GivenName, given);
    isoDate(values.birthDate, birth);
    set(Field::BirthDate, std::string_view(values.birthDate, 10));
    set(Field::Sex, "M");
    const larvanto::MunicipalityRecord& record = *person.birthplace;
    place[0] = toUtf8(record.name);
    place[1] = toUtf8(record.province);
    place[2] = toUtf8(record.code);
    set(Field::Birthplace, place[0]);
    set(Field::Province, place[1]);
    set(Field::CadastralCode, place[2]);
    for (std::size_t i = 0; i < person.mobile.text.size() && i < 11; ++i)
        values.mobile[i] = static_cast<char>(person.mobile.text[i]);
    set(Field::Mobile,
        std::string_view(values.mobile, std::min<std::size_t>(11, person.mobile.text.size())));
    composeAddress(values.address, place[0],
                   streets_[static_cast<std::size_t>(person.residence.scelta - 1)],
                   person.residence.numero);
    set(Field::Address, values.address);
    set(Field::TaxCode, taxCodeText(person.taxCode, values.taxCode, values.taxCodeText));
    if (identity_) {
        const auto pair = static_cast<std::size_t>(BirthplaceTable::pairIndex(
            person.letters.sceltaLettera1, person.letters.sceltaLettera2));
        const ResidenceFacts* facts = residenceFacts_[pair];
        identityValues(
            values, number, givenLetters_[static_cast<std::size_t>(person.givenName.scelta - 1)],
            surnameLetters_[static_cast<std::size_t>(person.surname.scelta - 1)], birth, facts);
        set(Field::ResidenceMunicipality, place[0]);
        if (!facts)
            set(Field::ResidenceProvince, place[1]);
    }
    return put(at, values, firstOfRun, codeAt);
}

char* FieldFormatter::writeRow(char* at, const ItalyPerson& person, bool firstOfRun,
                               std::uint64_t number, const char** codeAt) const {
    thread_local Values values;
    values.text = {};
    auto& text = values.text;
    const auto set = [&text](Field field, std::string_view value) {
        text[static_cast<std::size_t>(field)] = value;
    };
    const ItalyNames& names = tables_->names();
    const std::string_view surname = names.surnames.names[person.surname].utf8;
    const std::string_view given =
        (person.female ? names.female : names.male).names[person.givenName].utf8;
    set(Field::Surname, surname);
    set(Field::GivenName, given);
    isoDate(values.birthDate, person.birthDate);
    set(Field::BirthDate, std::string_view(values.birthDate, 10));
    set(Field::Sex, person.female ? "F" : "M");
    const ItalyPlace& place = tables_->places()[person.birthplace];
    set(Field::Birthplace, place.name);
    set(Field::Province, place.province);
    set(Field::CadastralCode, place.code);
    writeDigits(values.mobile, static_cast<unsigned>(person.mobilePrefix), 3);
    values.mobile[3] = '-';
    std::copy(person.mobileDigits.begin(), person.mobileDigits.end(), values.mobile + 4);
    set(Field::Mobile, std::string_view(values.mobile, 11));
    const ItalyResidence& residence = tables_->residences()[person.residence];
    composeAddress(values.address, residence.name, streets_[person.street], person.houseNumber);
    set(Field::Address, values.address);
    set(Field::TaxCode, taxCodeText(person.taxCode, values.taxCode, values.taxCodeText));
    if (identity_) {
        const ResidenceFacts* facts = residenceFacts_[person.residence];
        identityValues(values, number,
                       (person.female ? femaleLetters_ : givenLetters_)[person.givenName],
                       surnameLetters_[person.surname], person.birthDate, facts);
        set(Field::ResidenceMunicipality, residence.name);
    }
    return put(at, values, firstOfRun, codeAt);
}
