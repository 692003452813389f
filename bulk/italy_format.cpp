#include "bulk/italy_format.h"

#include "core/utf8.h"
#include "generator/draws.h"

#include <algorithm>

namespace {

std::size_t longest(const std::vector<RowPiece>& pieces) {
    std::size_t size = 0;
    for (const RowPiece& piece : pieces)
        size = std::max(size, piece.size());
    return size;
}

std::vector<RowPiece> givenNames(const NameList& list, const FormatFrame& frame) {
    std::vector<RowPiece> pieces;
    for (const NameList::Name& name : list.names)
        pieces.emplace_back(formatValue(frame.format, name.utf8) + frame.leads[2] + frame.quote);
    return pieces;
}

} // namespace

ItalyFormatter::ItalyFormatter(OutputFormat format, const ItalyTables& tables) : frame_(format) {
    const auto& leads = frame_.leads;
    const std::string& quote = frame_.quote;
    for (const NameList::Name& name : tables.names().surnames.names)
        surnames_.emplace_back(leads[0] + formatValue(format, name.utf8) + leads[1]);
    female_ = givenNames(tables.names().female, frame_);
    male_ = givenNames(tables.names().male, frame_);
    for (const char* sex : {"M", "F"})
        sexes_[sex[0] == 'F' ? 1 : 0] =
            RowPiece(quote + leads[3] + formatValue(format, sex) + leads[4]);
    for (const ItalyPlace& place : tables.places())
        places_.emplace_back(formatValue(format, place.name) + leads[5] +
                             formatValue(format, place.province) + leads[6] +
                             formatValue(format, place.codeText) + leads[7] + quote);
    for (const ItalyResidence& residence : tables.residences()) {
        // Street names and house numbers need no quotes, so the name decides for the address.
        const bool quotes = formatQuotes(format, residence.name);
        std::string head = quote + leads[8];
        head.append(quotes ? 1 : 0, '"');
        appendFormatInner(head, format, residence.name + " - Via ");
        addressHeads_.emplace_back(head);
        addressTails_.emplace_back(std::string(quotes ? 1 : 0, '"') + leads[9]);
    }
    for (const std::u16string_view street : streetPool) {
        std::string piece;
        appendFormatInner(piece, format, toUtf8(street) + " ");
        streets_.emplace_back(piece);
    }
    rowEnd_ = RowPiece(frame_.rowEnd);

    std::size_t longestAddress = 0;
    for (std::size_t i = 0; i < addressHeads_.size(); ++i)
        longestAddress = std::max(longestAddress, addressHeads_[i].size() + addressTails_[i].size());
    // ",\n" before a json row; the date, the mobile, the house number; the tax code of a
    // four-character cadastral code between quotes; the room a short piece overwrites.
    rowRoom_ = 2 + longest(surnames_) + std::max(longest(female_), longest(male_)) + 10 +
               std::max(sexes_[0].size(), sexes_[1].size()) + longest(places_) + 11 +
               longestAddress + longest(streets_) + 3 + 2 + 16 + rowEnd_.size() + RowPiece::Short;
}

char* ItalyFormatter::writeRow(char* at, const ItalyPerson& person, bool firstOfRun) const {
    if (frame_.format == OutputFormat::Json && !firstOfRun) {
        *at++ = ',';
        *at++ = '\n';
    }
    at = surnames_[person.surname].put(at);
    at = (person.female ? female_ : male_)[person.givenName].put(at);
    at = writeDigits(at, static_cast<unsigned>(person.birthDate.year), 4);
    *at++ = '-';
    at = writeDigits(at, static_cast<unsigned>(person.birthDate.month), 2);
    *at++ = '-';
    at = writeDigits(at, static_cast<unsigned>(person.birthDate.day), 2);
    at = sexes_[person.female ? 1 : 0].put(at);
    at = places_[person.birthplace].put(at);
    at = writeDigits(at, static_cast<unsigned>(person.mobilePrefix), 3);
    *at++ = '-';
    at = std::copy(person.mobileDigits.begin(), person.mobileDigits.end(), at);
    at = addressHeads_[person.residence].put(at);
    at = streets_[person.street].put(at);
    at = writeHouseNumber(at, static_cast<unsigned>(person.houseNumber));
    at = addressTails_[person.residence].put(at);
    // Letters and digits only: the cadastral codes are a capital letter and three digits.
    at = std::copy(frame_.quote.begin(), frame_.quote.end(), at);
    for (const char16_t c : person.taxCode)
        *at++ = static_cast<char>(c);
    at = std::copy(frame_.quote.begin(), frame_.quote.end(), at);
    return rowEnd_.put(at);
}
