#include "bulk/person_format.h"

#include "core/utf8.h"

#include <algorithm>
#include <cstring>

namespace {

bool csvNeedsQuotes(std::string_view text) {
    return text.find_first_of(",\"\r\n") != std::string_view::npos;
}

// The text as it stands inside a value of the format: inside quotes for csv (quotes doubled) and
// json (escaped), as it is for tsv, whose fields hold no tabs or line breaks: the directory is
// checked for control characters before it is used.
void appendInner(std::string& out, OutputFormat format, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    switch (format) {
    case OutputFormat::Tsv:
        out += text;
        return;
    case OutputFormat::Csv:
        for (const char c : text) {
            if (c == '"')
                out += '"';
            out += c;
        }
        return;
    case OutputFormat::Json:
    case OutputFormat::Jsonl:
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (byte < 0x20) {
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 0xF];
            } else {
                out += c;
            }
        }
        return;
    }
}

bool quoted(OutputFormat format, std::string_view text) {
    switch (format) {
    case OutputFormat::Tsv:
        return false;
    case OutputFormat::Csv:
        return csvNeedsQuotes(text);
    case OutputFormat::Json:
    case OutputFormat::Jsonl:
        return true;
    }
    return false;
}

std::string value(OutputFormat format, std::string_view text) {
    std::string out;
    const bool quotes = quoted(format, text);
    if (quotes)
        out += '"';
    appendInner(out, format, text);
    if (quotes)
        out += '"';
    return out;
}

} // namespace

PersonFormatter::Piece::Piece(std::string text) : bytes_(std::move(text)), size_(bytes_.size()) {
    bytes_.resize(size_ + Short, '\0');
}

PersonFormatter::PersonFormatter(OutputFormat format, const BirthplaceTable& birthplaces)
    : format_(format) {
    const bool json = format == OutputFormat::Json || format == OutputFormat::Jsonl;
    for (std::size_t i = 0; i < PersonFields.size(); ++i) {
        if (json)
            leads_[i] =
                std::string(i == 0 ? "{" : ",") + "\"" + std::string(PersonFields[i]) + "\":";
        else if (i > 0)
            leads_[i] = format == OutputFormat::Csv ? "," : "\t";
    }
    rowEnd_ = format == OutputFormat::Csv    ? "\r\n"
              : format == OutputFormat::Tsv  ? "\n"
              : format == OutputFormat::Json ? "}"
                                             : "}\n";
    rowEndPiece_ = Piece(rowEnd_);
    quote_ = json ? "\"" : "";

    std::size_t longestNames = 0;
    names_.resize(surnamePool.size() * givenNamePool.size());
    for (std::size_t surname = 0; surname < surnamePool.size(); ++surname) {
        for (std::size_t given = 0; given < givenNamePool.size(); ++given) {
            Piece& piece = names_[surname * givenNamePool.size() + given];
            piece = Piece(leads_[0] + value(format, toUtf8(surnamePool[surname])) + leads_[1] +
                          value(format, toUtf8(givenNamePool[given])) + leads_[2] + quote_);
            longestNames = std::max(longestNames, piece.size());
        }
    }
    afterDate_ = Piece(quote_ + leads_[3] + value(format, toUtf8(PersonSex)) + leads_[4]);
    std::size_t longestStreet = 0;
    for (std::size_t i = 0; i < streets_.size(); ++i) {
        std::string street;
        appendInner(street, format, toUtf8(streetPool[i]) + " ");
        streets_[i] = Piece(street);
        longestStreet = std::max(longestStreet, streets_[i].size());
    }

    std::size_t longestPlace = 0;
    places_.resize(BirthplaceTable::Pairs);
    addressHeads_.resize(BirthplaceTable::Pairs);
    addressTails_.resize(BirthplaceTable::Pairs);
    for (int first = 1; first <= BirthplaceTable::Letters; ++first) {
        for (int second = 1; second <= BirthplaceTable::Letters; ++second) {
            const larvanto::MunicipalityRecord* record = birthplaces.at(first, second);
            if (!record)
                continue;
            const auto pair = static_cast<std::size_t>(BirthplaceTable::pairIndex(first, second));
            const std::string name = toUtf8(record->name);
            const std::string code = toUtf8(record->code);
            places_[pair] =
                Piece(value(format, name) + leads_[5] + value(format, toUtf8(record->province)) +
                      leads_[6] + value(format, code) + leads_[7] + quote_);
            // Street names and house numbers need no quotes, so the name decides for the address.
            const bool quotes = quoted(format, name);
            std::string head = quote_ + leads_[8];
            head.append(quotes ? 1 : 0, '"');
            appendInner(head, format, name + " - Via ");
            addressHeads_[pair] = Piece(head);
            std::string tail(quotes ? 1 : 0, '"');
            addressTails_[pair] = Piece(tail + leads_[9]);
            // The tax code holds the cadastral code, trimmed, and 12 other ASCII characters.
            const std::size_t taxCode = 2 + 2 * (12 + code.size());
            longestPlace =
                std::max(longestPlace, places_[pair].size() + addressHeads_[pair].size() +
                                           addressTails_[pair].size() + taxCode);
        }
    }
    // ",\n" before a json row; date, mobile, house number; the room a short piece overwrites.
    rowRoom_ = 2 + longestNames + 10 + afterDate_.size() + longestPlace + 11 + longestStreet + 3 +
               rowEndPiece_.size() + Piece::Short;
}

std::string PersonFormatter::prologue(bool header) const {
    if (format_ == OutputFormat::Json)
        return "[\n";
    if (format_ == OutputFormat::Jsonl || !header)
        return {};
    std::string line;
    for (std::size_t i = 0; i < PersonFields.size(); ++i) {
        line += leads_[i];
        line += PersonFields[i];
    }
    return line + rowEnd_;
}

std::string PersonFormatter::epilogue() const {
    return format_ == OutputFormat::Json ? "\n]\n" : "";
}

namespace {

char* writeDigits(char* at, unsigned value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return at + width;
}

// 1 to 200.
char* writeHouseNumber(char* at, unsigned value) {
    return writeDigits(at, value, value >= 100 ? 3 : value >= 10 ? 2 : 1);
}

} // namespace

char* PersonFormatter::writeRow(char* at, const Person& person, bool firstOfRun) const {
    if (format_ == OutputFormat::Json && !firstOfRun) {
        *at++ = ',';
        *at++ = '\n';
    }
    const auto pair = static_cast<std::size_t>(
        BirthplaceTable::pairIndex(person.letters.sceltaLettera1, person.letters.sceltaLettera2));
    const auto names = static_cast<std::size_t>(person.surname.scelta - 1) * givenNamePool.size() +
                       static_cast<std::size_t>(person.givenName.scelta - 1);

    at = names_[names].put(at);
    at = writeDigits(at, static_cast<unsigned>(person.birthDate.anno), 4);
    *at++ = '-';
    at = writeDigits(at, static_cast<unsigned>(person.birthDate.mese), 2);
    *at++ = '-';
    at = writeDigits(at, static_cast<unsigned>(person.birthDate.giorno), 2);
    at = afterDate_.put(at);
    at = places_[pair].put(at);
    for (const char16_t c : person.mobile.text)
        *at++ = static_cast<char>(c);
    at = addressHeads_[pair].put(at);
    at = streets_[static_cast<std::size_t>(person.residence.scelta - 1)].put(at);
    at = writeHouseNumber(at, static_cast<unsigned>(person.residence.numero));
    at = addressTails_[pair].put(at);

    // Nearly always plain ASCII letters and digits, which no format escapes.
    const std::u16string_view taxCode = person.taxCode;
    const bool plain = std::all_of(taxCode.begin(), taxCode.end(), [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
    });
    if (plain) {
        at = std::copy(quote_.begin(), quote_.end(), at);
        for (const char16_t c : taxCode)
            *at++ = static_cast<char>(c);
        at = std::copy(quote_.begin(), quote_.end(), at);
    } else {
        const std::string escaped = value(format_, toUtf8(taxCode));
        at = std::copy(escaped.begin(), escaped.end(), at);
    }
    return rowEndPiece_.put(at);
}

void PersonFormatter::appendRow(std::string& out, const Person& person, bool firstOfRun) const {
    const std::size_t start = out.size();
    out.resize(start + rowRoom_);
    char* end = writeRow(out.data() + start, person, firstOfRun);
    out.resize(static_cast<std::size_t>(end - out.data()));
}
