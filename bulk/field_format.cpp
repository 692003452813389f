#include "bulk/field_format.h"

#include "bulk/format_text.h"
#include "core/utf8.h"
#include "generator/identity_lists.h"
#include "core/record_text.h"

#include <algorithm>
#include <cstring>

namespace {

// The moves of copyShort; every text it copies has that many bytes of room after it.
constexpr std::size_t Short = 32;

// The identity's texts that hold only letters, digits and . @ / - and spaces, which no format
// escapes or quotes: all but the names that come from the directory and the lists.
bool isPlainField(Field field) {
    return isIdentityField(field) && field != Field::Street &&
           field != Field::ResidenceMunicipality && field != Field::ResidenceRegion;
}

// Whether putFormatValue would write text as it is (between quotes in json).
bool plainIn(OutputFormat format, std::string_view text) {
    switch (format) {
    case OutputFormat::Tsv:
        return true;
    case OutputFormat::Csv:
        return !formatQuotes(format, text);
    case OutputFormat::Json:
    case OutputFormat::Jsonl:
        return formatKeeps(format, text);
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

// An empty field's view may hold no pointer at all, which memcpy may not be given.
char* putBytes(char* at, std::string_view text) {
    if (!text.empty())
        std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

char* putPlain(char* at, bool quotes, std::string_view text) {
    if (quotes)
        *at++ = '"';
    at = putBytes(at, text);
    if (quotes)
        *at++ = '"';
    return at;
}

} // namespace

FieldFormatter::FieldFormatter(OutputFormat format, std::vector<Field> fields,
                               const BirthplaceTable& birthplaces, const IdentityMaker& identity)
    : format_(format), fields_(std::move(fields)), values_(birthplaces, identity) {
    const WindowTexts& texts = *values_.window();
    const auto same = [](const std::string& text) -> std::string_view { return text; };
    plainTexts_[static_cast<std::size_t>(Field::Surname)] =
        allPlain(format, texts.surnames(), same);
    plainTexts_[static_cast<std::size_t>(Field::GivenName)] =
        allPlain(format, texts.givenNames(), same);
    bool places = true;
    for (int first = 1; first <= BirthplaceTable::Letters; ++first) {
        for (int second = 1; second <= BirthplaceTable::Letters; ++second) {
            if (!birthplaces.at(first, second))
                continue;
            const WindowTexts::Place& place =
                texts.places()[static_cast<std::size_t>(BirthplaceTable::pairIndex(first, second))];
            places = places && plainIn(format, place.name) && plainIn(format, place.province) &&
                     plainIn(format, place.code);
        }
    }
    for (const Field field : {Field::Birthplace, Field::Province, Field::CadastralCode,
                              Field::Address, Field::TaxCode, Field::ResidenceMunicipality})
        plainTexts_[static_cast<std::size_t>(field)] =
            places && allPlain(format, texts.streets(), same);
    sizeRows(values_.longestTexts());
}

FieldFormatter::FieldFormatter(OutputFormat format, std::vector<Field> fields,
                               const ItalyTables& tables, const IdentityMaker& identity)
    : format_(format), fields_(std::move(fields)), values_(tables, identity) {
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
        residences &&
        allPlain(format, streetNames(), [](const WeightedText& entry) { return entry.text; });
    // Four capital letters or digits in every cadastral code.
    plainTexts_[static_cast<std::size_t>(Field::TaxCode)] = true;
    sizeRows(values_.longestTexts());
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
        const bool listed =
            (field == Field::Street && texts(streetNames())) ||
            (field == Field::ResidenceRegion &&
             std::all_of(values_.residenceFacts().begin(), values_.residenceFacts().end(),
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
    rowRoom_ = 2 + leads + rowEnd_.size() + formatValueRoom(3 * longestTexts + lists + 400) + Short;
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

char* FieldFormatter::put(char* at, const FieldRow& values, bool firstOfRun,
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
        at = plain_[i] ? putPlain(at, json_, text) : putFormatValue(at, format_, text);
    }
    std::memcpy(at, rowEnd_.data(), rowEnd_.size());
    return at + rowEnd_.size();
}

char* FieldFormatter::writeRow(char* at, const Person& person, bool firstOfRun,
                               std::uint64_t number, const char** codeAt) const {
    thread_local FieldRow row;
    values_.fill(person, number, identity_, row);
    return put(at, row, firstOfRun, codeAt);
}

char* FieldFormatter::writeRow(char* at, const ItalyPerson& person, bool firstOfRun,
                               std::uint64_t number, const char** codeAt) const {
    thread_local FieldRow row;
    values_.fill(person, number, identity_, row);
    return put(at, row, firstOfRun, codeAt);
}
