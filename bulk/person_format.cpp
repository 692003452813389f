#include "bulk/person_format.h"

#include "core/utf8.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Name, province and code of a place, escaped, with the leads between them and up to the mobile's
// value.
std::string placePiece(const FormatFrame& frame, std::string_view name, std::string_view province,
                       std::string_view code) {
    std::string piece;
    appendFormatValue(piece, frame.format, name);
    piece += frame.leads[5];
    appendFormatValue(piece, frame.format, province);
    piece += frame.leads[6];
    appendFormatValue(piece, frame.format, code);
    piece += frame.leads[7];
    piece += frame.quote;
    return piece;
}

// Nearly always plain ASCII letters and digits, which no format escapes.
bool plainCode(std::u16string_view code) {
    return std::all_of(code.begin(), code.end(), [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
    });
}

} // namespace

PersonFormatter::PersonFormatter(OutputFormat format, const BirthplaceTable& birthplaces,
                                 const std::vector<larvanto::PlaceLives::Record>* defectPlaces)
    : frame_(format, defectPlaces != nullptr) {
    // The same texts as the library's records: each field's value is escaped from them.
    const WindowTexts texts(birthplaces);
    const auto& leads = frame_.leads;
    const std::string& quote = frame_.quote;
    rowEndPiece_ = Piece(frame_.rowEnd);

    // Each name is formatted once, and each pair put together in one buffer.
    std::vector<std::string> surnames;
    for (const std::string& surname : texts.surnames())
        surnames.push_back(leads[0] + formatValue(format, surname) + leads[1]);
    std::vector<std::string> givenNames;
    for (const std::string& given : texts.givenNames())
        givenNames.push_back(formatValue(format, given) + leads[2] + quote);
    std::size_t longestNames = 0;
    names_.resize(surnamePool.size() * givenNamePool.size());
    std::string names;
    for (std::size_t surname = 0; surname < surnamePool.size(); ++surname) {
        for (std::size_t given = 0; given < givenNamePool.size(); ++given) {
            names = surnames[surname];
            names += givenNames[given];
            Piece& piece = names_[surname * givenNamePool.size() + given];
            piece = Piece(names);
            longestNames = std::max(longestNames, piece.size());
        }
    }
    afterDate_ = Piece(quote + leads[3] + formatValue(format, toUtf8(PersonSex)) + leads[4]);
    std::size_t longestStreet = 0;
    for (std::size_t i = 0; i < streets_.size(); ++i) {
        std::string street;
        appendFormatInner(street, format, texts.streets()[i] + " ");
        streets_[i] = Piece(street);
        longestStreet = std::max(longestStreet, streets_[i].size());
    }

    std::size_t longestPlace = 0;
    places_.resize(BirthplaceTable::Pairs);
    addressHeads_.resize(BirthplaceTable::Pairs);
    addressTails_.resize(BirthplaceTable::Pairs);
    for (int first = 1; first <= BirthplaceTable::Letters; ++first) {
        for (int second = 1; second <= BirthplaceTable::Letters; ++second) {
            if (!birthplaces.at(first, second))
                continue;
            const auto pair = static_cast<std::size_t>(BirthplaceTable::pairIndex(first, second));
            const WindowTexts::Place& place = texts.places()[pair];
            places_[pair] = Piece(placePiece(frame_, place.name, place.province, place.code));
            const std::string& name = place.name;
            const std::string& code = place.code;
            // Street names and house numbers need no quotes, so the name decides for the address.
            const bool quotes = formatQuotes(format, name);
            std::string head = quote + leads[8];
            head.append(quotes ? 1 : 0, '"');
            appendFormatInner(head, format, name + std::string(AddressStreetLead));
            addressHeads_[pair] = Piece(head);
            std::string tail(quotes ? 1 : 0, '"');
            addressTails_[pair] = Piece(tail + leads[9]);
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
    if (defectPlaces) {
        defects_ = defectPieces(frame_);
        for (const larvanto::PlaceLives::Record& place : *defectPlaces)
            defectPlaces_.add(placePiece(frame_, place.name, place.province, place.code));
        defectPlaces_.finish();
        std::size_t longestDefect = 0;
        for (const Piece& piece : defects_)
            longestDefect = std::max(longestDefect, piece.size());
        // Another place, a code a character longer, the field.
        rowRoom_ += defectPlaces_.longest() + 1 + longestDefect;
    }
}

std::string PersonFormatter::prologue(bool header) const {
    return frame_.prologue(header);
}

std::string PersonFormatter::epilogue() const {
    return frame_.epilogue();
}

char* PersonFormatter::writeRow(char* at, const Person& person, bool firstOfRun,
                                const RowDefect* defect) const {
    const std::string& quote = frame_.quote;
    if (frame_.format == OutputFormat::Json && !firstOfRun) {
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
    const bool otherPlace = frame_.defects && defect->placeRow != RowDefect::NoPlace;
    at = otherPlace ? defectPlaces_.put(at, defect->placeRow) : places_[pair].put(at);
    for (const char16_t c : person.mobile.text)
        *at++ = static_cast<char>(c);
    at = addressHeads_[pair].put(at);
    at = streets_[static_cast<std::size_t>(person.residence.scelta - 1)].put(at);
    at = writeHouseNumber(at, static_cast<unsigned>(person.residence.numero));
    at = addressTails_[pair].put(at);

    const std::u16string_view taxCode = person.taxCode;
    if (frame_.defects && defect->kind != CodeDefect::None) {
        // Capital letters and digits.
        const std::string_view code = defect->code.view();
        at = std::copy(quote.begin(), quote.end(), at);
        at = std::copy(code.begin(), code.end(), at);
        at = std::copy(quote.begin(), quote.end(), at);
    } else if (plainCode(taxCode)) {
        at = std::copy(quote.begin(), quote.end(), at);
        for (const char16_t c : taxCode)
            *at++ = static_cast<char>(c);
        at = std::copy(quote.begin(), quote.end(), at);
    } else {
        const std::string escaped = formatValue(frame_.format, toUtf8(taxCode));
        at = std::copy(escaped.begin(), escaped.end(), at);
    }
    if (frame_.defects)
        at = defects_[static_cast<std::size_t>(defect->kind)].put(at);
    return rowEndPiece_.put(at);
}

void PersonFormatter::appendRow(std::string& out, const Person& person, bool firstOfRun,
                                const RowDefect* defect) const {
    const std::size_t start = out.size();
    out.resize(start + rowRoom_);
    char* end = writeRow(out.data() + start, person, firstOfRun, defect);
    out.resize(static_cast<std::size_t>(end - out.data()));
}
