#include "bulk/italy_format.h"

#include "core/utf8.h"
#include "generator/identity_lists.h"

#include <algorithm>

namespace {

// Room for the pieces of names, each with quotes and a few bytes escaped, and what goes around
// it: the buffer is then not moved as it grows.
void reserveNames(RowPieces& pieces, const NameList& list, std::size_t around) {
    std::size_t bytes = 0;
    for (const NameList::Name& name : list.names)
        bytes += name.utf8.size() + around + 4;
    pieces.reserve(list.names.size(), bytes);
}

void givenNames(RowPieces& pieces, const NameList& list, const FormatFrame& frame) {
    reserveNames(pieces, list, frame.leads[2].size() + frame.quote.size());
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

ItalyFormatter::ItalyFormatter(OutputFormat format, const ItalyTables& tables, bool defects)
    : frame_(format, defects) {
    const auto& leads = frame_.leads;
    const std::string& quote = frame_.quote;
    // One buffer, cleared for each piece: tens of thousands of them are made before the first row.
    std::string piece;
    reserveNames(surnames_, tables.names().surnames, leads[0].size() + leads[1].size());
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
    std::size_t headBytes = 0;
    for (const ItalyResidence& residence : tables.residences())
        headBytes += residence.name.size() + quote.size() + leads[8].size() + 12;
    addressHeads_.reserve(tables.residences().size(), headBytes);
    addressTails_.reserve(tables.residences().size(),
                          tables.residences().size() * (leads[9].size() + 1));
    // House numbers need no quotes; the name, or a street that does, decides for the address.
    const bool streetQuotes = std::any_of(
        streetNames().begin(), streetNames().end(),
        [format](const WeightedText& street) { return formatQuotes(format, street.text); });
    for (const ItalyResidence& residence : tables.residences()) {
        const bool quotes = streetQuotes || formatQuotes(format, residence.name);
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
    std::size_t streetBytes = 0;
    for (const WeightedText& street : streetNames())
        streetBytes += 2 * street.text.size() + 1;
    streets_.reserve(streetNames().size(), streetBytes);
    for (const WeightedText& street : streetNames()) {
        piece.clear();
        appendFormatInner(piece, format, street.text);
        piece += ' ';
        streets_.add(piece);
    }
    streets_.finish();
    rowEnd_ = RowPiece(frame_.rowEnd);

    // ",\n" before a json row; the date, the mobile, the house number; the tax code of a
    // four-character cadastral code between quotes; the room a short piece overwrites.
    rowRoom_ = 2 + surnames_.longest() + std::max(female_.longest(), male_.longest()) + 10 +
               std::max(sexes_[0].size(), sexes_[1].size()) + places_.longest() + 11 +
               longestAddress + streets_.longest() + HouseNumberRoom + 2 + 16 + rowEnd_.size() +
               RowPiece::Short;
    if (defects) {
        defects_ = defectPieces(frame_);
        std::size_t longestDefect = 0;
        for (const RowPiece& field : defects_)
            longestDefect = std::max(longestDefect, field.size());
        // A code a character longer, the field.
        rowRoom_ += 1 + longestDefect;
    }
}

char* ItalyFormatter::writeRow(char* at, const ItalyPerson& person, bool firstOfRun,
                               const RowDefect* defect) const {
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
    const bool otherPlace = frame_.defects && defect->placeRow != RowDefect::NoPlace;
    at = places_.put(at, otherPlace ? defect->placeRow : person.birthplace);
    at = writeDigits(at, static_cast<unsigned>(person.mobilePrefix), 3);
    *at++ = '-';
    at = std::copy(person.mobileDigits.begin(), person.mobileDigits.end(), at);
    at = addressHeads_.put(at, person.residence);
    at = streets_.put(at, person.street);
    at = writeHouseNumber(at, person.house);
    at = addressTails_.put(at, person.residence);
    // Letters and digits only: every cadastral code is four capital letters or digits.
    at = std::copy(frame_.quote.begin(), frame_.quote.end(), at);
    if (frame_.defects && defect->kind != CodeDefect::None) {
        const std::string_view code = defect->code.view();
        at = std::copy(code.begin(), code.end(), at);
    } else {
        for (const char16_t c : person.taxCode)
            *at++ = static_cast<char>(c);
    }
    at = std::copy(frame_.quote.begin(), frame_.quote.end(), at);
    if (frame_.defects)
        at = defects_[static_cast<std::size_t>(defect->kind)].put(at);
    return rowEnd_.put(at);
}
