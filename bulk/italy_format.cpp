#include "bulk/italy_format.h"

#include "core/utf8.h"
#include "generator/draws.h"

#include <algorithm>

namespace {

void givenNames(RowPieces& pieces, const NameList& list, const FormatFrame& frame) {
    std::string piece;
    for (const NameList::Name& name : list.names) {
        piece.clear();
        appendFormatValue(piece, frame.format, name.utf8);
        piece += frame.leads[2];
        piece += frame.quote;
        pieces.add(piece);
    }
    pieces.finish();
}

} // namespace

ItalyFormatter::ItalyFormatter(OutputFormat format, const ItalyTables& tables) : frame_(format) {
    const auto& leads = frame_.leads;
    const std::string& quote = frame_.quote;
    // One buffer, cleared for each piece: tens of thousands of them are made before the first row.
    std::string piece;
    for (const NameList::Name& name : tables.names().surnames.names) {
        piece = leads[0];
        appendFormatValue(piece, format, name.utf8);
        piece += leads[1];
        surnames_.add(piece);
    }
    surnames_.finish();
    givenNames(female_, tables.names().female, frame_);
    givenNames(male_, tables.names().male, frame_);
    for (const char* sex : {"M", "F"})
        sexes_[sex[0] == 'F' ? 1 : 0] =
            RowPiece(quote + leads[3] + formatValue(format, sex) + leads[4]);
    // Name, province and code, their leads, and a little for quotes.
    std::size_t placeBytes = 0;
    for (const ItalyPlace& place : tables.places())
        placeBytes += place.name.size() + place.province.size() + place.code.size() + 16;
    places_.reserve(tables.places().size(),
                    placeBytes + tables.places().size() * 4 * leads[5].size());
    for (const ItalyPlace& place : tables.places()) {
        piece.clear();
        appendFormatValue(piece, format, place.name);
        piece += leads[5];
        appendFormatValue(piece, format, place.province);
        piece += leads[6];
        appendFormatValue(piece, format, place.code);
        piece += leads[7];
        piece += quote;
        places_.add(piece);
    }
    places_.finish();
    std::size_t longestAddress = 0;
    for (const ItalyResidence& residence : tables.residences()) {
        // Street names and house numbers need no quotes, so the name decides for the address.
        const bool quotes = formatQuotes(format, residence.name);
        piece = quote + leads[8];
        piece.append(quotes ? 1 : 0, '"');
        appendFormatInner(piece, format, residence.name);
        appendFormatInner(piece, format, AddressStreetLead);
        addressHeads_.add(piece);
        const std::size_t head = piece.size();
        piece.assign(quotes ? 1 : 0, '"');
        piece += leads[9];
        addressTails_.add(piece);
        longestAddress = std::max(longestAddress, head + piece.size());
    }
    addressHeads_.finish();
    addressTails_.finish();
    for (const std::u16string_view street : streetPool) {
        piece.clear();
        appendFormatInner(piece, format, toUtf8(street) + " ");
        streets_.add(piece);
    }
    streets_.finish();
    rowEnd_ = RowPiece(frame_.rowEnd);

    // ",\n" before a json row; the date, the mobile, the house number; the tax code of a
    // four-character cadastral code between quotes; the room a short piece overwrites.
    rowRoom_ = 2 + surnames_.longest() + std::max(female_.longest(), male_.longest()) + 10 +
               std::max(sexes_[0].size(), sexes_[1].size()) + places_.longest() + 11 +
               longestAddress + streets_.longest() + 3 + 2 + 16 + rowEnd_.size() + RowPiece::Short;
}

char* ItalyFormatter::writeRow(char* at, const ItalyPerson& person, bool firstOfRun) const {
    if (frame_.format == OutputFormat::Json && !firstOfRun) {
        *at++ = ',';
        *at++ = '\n';
    }
    at = surnames_.put(at, person.surname);
    at = (person.female ? female_ : male_).put(at, person.givenName);
    at = writeDigits(at, static_cast<unsigned>(person.birthDate.year), 4);
    *at++ = '-';
    at = writeDigits(at, static_cast<unsigned>(person.birthDate.month), 2);
    *at++ = '-';
    at = writeDigits(at, static_cast<unsigned>(person.birthDate.day), 2);
    at = sexes_[person.female ? 1 : 0].put(at);
    at = places_.put(at, person.birthplace);
    at = writeDigits(at, static_cast<unsigned>(person.mobilePrefix), 3);
    *at++ = '-';
    at = std::copy(person.mobileDigits.begin(), person.mobileDigits.end(), at);
    at = addressHeads_.put(at, person.residence);
    at = streets_.put(at, person.street);
    at = writeHouseNumber(at, static_cast<unsigned>(person.houseNumber));
    at = addressTails_.put(at, person.residence);
    // Letters and digits only: every cadastral code is four capital letters or digits.
    at = std::copy(frame_.quote.begin(), frame_.quote.end(), at);
    for (const char16_t c : person.taxCode)
        *at++ = static_cast<char>(c);
    at = std::copy(frame_.quote.begin(), frame_.quote.end(), at);
    return rowEnd_.put(at);
}
