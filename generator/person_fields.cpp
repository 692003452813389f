/*
 * Turns drawn persons into rows of text fields, for two populations: one drawn from fixed pools
 * and a birthplace table, the other from ItalyTables. The constructors prepare once what many rows
 * share, such as the mail letters of the names and the facts of the residences, in lists with the
 * same indices as the names and places. fill() then looks these up by the person's indices and
 * writes dates, numbers and addresses into buffers of the row. Each constructor serves its own
 * fill(), and applyDefect() comes after it, as it replaces fields already set.
 */
#include "generator/person_fields.h"

#include "core/mail_letters.h"
#include "core/utf8.h"
#include "generator/draws.h"
#include "generator/identity_lists.h"

#include <algorithm>

namespace {

// Keeps the order of the pool, since a person's choice is used as an index into the result.
template <std::size_t N>
std::vector<std::string> utf8Pool(const std::array<std::u16string_view, N>& pool) {
    std::vector<std::string> texts;
    texts.reserve(N);
    for (const std::u16string_view text : pool)
        texts.push_back(toUtf8(text));
    return texts;
}

// Writes from the last digit back, with zeros in front up to the width: 7 in width 2 gives "07".
// Digits beyond the width are lost, so 123 would give "23". The result is the position after the
// last digit; no closing zero is written.
char* writeDigits(char* at, unsigned value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return at + width;
}

// Writes exactly ten characters, as in 1984-03-07, without a closing zero; the callers take a view
// of length 10.
char* isoDate(char* at, DateValue date) {
    at = writeDigits(at, static_cast<unsigned>(date.year), 4);
    *at++ = '-';
    at = writeDigits(at, static_cast<unsigned>(date.month), 2);
    *at++ = '-';
    return writeDigits(at, static_cast<unsigned>(date.day), 2);
}

// Entry i belongs to name i, so one index finds both the name and its mail letters.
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

// Takes off spaces alone, at both ends; a text of nothing but spaces becomes empty.
std::string trimmed(const std::u16string& text) {
    std::string utf8 = toUtf8(text);
    const std::size_t first = utf8.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    // A last character other than a space exists here, as a first one was found. For "  A001 "
    // they stand at 2 and 5, which gives a length of 4.
    return utf8.substr(first, utf8.find_last_not_of(' ') - first + 1);
}

// The tax code as text: nearly always 16 ASCII letters and digits, copied without converting.
std::string_view taxCodeText(const std::u16string& code, FieldRow& row) {
    // Below 0x80 a UTF-16 unit and its UTF-8 byte are the same number, so the cast further down
    // loses nothing.
    const bool ascii = code.size() == 16 &&
                       std::all_of(code.begin(), code.end(), [](char16_t c) { return c < 0x80; });
    // Any other code is converted into a string of the row. Either way the view returned points
    // into the row and holds only until the row is filled again.
    if (!ascii) {
        row.taxCodeText = toUtf8(code);
        return row.taxCodeText;
    }
    for (std::size_t i = 0; i < 16; ++i)
        row.taxCode[i] = static_cast<char>(code[i]);
    return std::string_view(row.taxCode, 16);
}

// assign() and append() reuse the room the string already has, so a row filled again and again
// seldom allocates.
void composeAddress(std::string& out, std::string_view municipality, std::string_view street,
                    std::string_view houseNumber) {
    out.assign(municipality)
        .append(AddressStreetLead)
        .append(street)
        .append(1, ' ')
        .append(houseNumber);
}

// The lead "Via " is added once here, so that the street field and the address show the same text.
std::vector<std::string> poolStreets() {
    std::vector<std::string> streets = utf8Pool(streetPool);
    for (std::string& street : streets)
        street.insert(0, "Via ");
    return streets;
}

void set(FieldRow& row, Field field, std::string_view value) {
    row.text[static_cast<std::size_t>(field)] = value;
}

} // namespace

// Reads "all" or names parted by commas, keeping their order. The first fault ends the reading and
// is returned with the name concerned, or with no name when one is empty.
std::variant<std::vector<Field>, FieldListError> parseFieldList(std::string_view text) {
    std::vector<Field> fields;
    if (text == "all") {
        // The number of a Field is its position in FieldNames, here and in the search below, so
        // the two must be kept in the same order.
        for (std::size_t i = 0; i < FieldNames.size(); ++i)
            fields.push_back(static_cast<Field>(i));
        return fields;
    }
    std::size_t start = 0;
    while (true) {
        // Without a further comma the length comes out far too large, and substr cuts it to what
        // is left.
        const std::size_t comma = text.find(',', start);
        const std::string_view name = text.substr(start, comma - start);
        // Catches an empty list, two commas in a row and a comma at the end: after "a," the start
        // equals the size, where substr still gives an empty text.
        if (name.empty())
            return FieldListError{FieldListError::Empty, {}};
        const auto found = std::find(FieldNames.begin(), FieldNames.end(), name);
        if (found == FieldNames.end())
            return FieldListError{FieldListError::Unknown, std::string(name)};
        const auto field = static_cast<Field>(found - FieldNames.begin());
        // The linear search is enough, as no field can enter the list twice and it stays as short
        // as FieldNames.
        if (std::find(fields.begin(), fields.end(), field) != fields.end())
            return FieldListError{FieldListError::Twice, std::string(name)};
        fields.push_back(field);
        if (comma == std::string_view::npos)
            return fields;
        start = comma + 1;
    }
}

// Makes a place for every pair of letters, so that pairIndex() finds it directly.
WindowTexts::WindowTexts(const BirthplaceTable& birthplaces)
    : surnames_(utf8Pool(surnamePool)), givenNames_(utf8Pool(givenNamePool)),
      streets_(poolStreets()), places_(BirthplaceTable::Pairs) {
    for (int first = 1; first <= BirthplaceTable::Letters; ++first) {
        for (int second = 1; second <= BirthplaceTable::Letters; ++second) {
            // A pair without a record keeps its empty place. The letters count from 1, as in the
            // drawn persons.
            if (const larvanto::MunicipalityRecord* record = birthplaces.at(first, second))
                places_[static_cast<std::size_t>(BirthplaceTable::pairIndex(first, second))] = {
                    toUtf8(record->name), toUtf8(record->province), toUtf8(record->code)};
        }
    }
}

// For persons drawn from the pools. The identity maker and the list of defect places are kept as
// pointers, so both must outlive this object; the list may be null.
FieldValues::FieldValues(const BirthplaceTable& birthplaces, const IdentityMaker& identity,
                         const std::vector<larvanto::PlaceLives::Record>* defectPlaces)
    : maker_(&identity), defectPlaces_(defectPlaces) {
    // Must come first: the lengths and mail letters below are taken from these texts.
    window_.emplace(birthplaces);
    std::size_t longest = 0;
    for (const std::string& name : window_->surnames())
        longest = std::max(longest, name.size());
    std::size_t longestGiven = 0;
    for (const std::string& name : window_->givenNames())
        longestGiven = std::max(longestGiven, name.size());
    surnameLetters_ = mailLetters(window_->surnames());
    givenLetters_ = mailLetters(window_->givenNames());
    std::size_t longestPlace = 0;
    // A pair without a birthplace stays null, and so the list keeps the same indices as the
    // places.
    residenceFacts_.resize(BirthplaceTable::Pairs, nullptr);
    for (int first = 1; first <= BirthplaceTable::Letters; ++first) {
        for (int second = 1; second <= BirthplaceTable::Letters; ++second) {
            const larvanto::MunicipalityRecord* record = birthplaces.at(first, second);
            if (!record)
                continue;
            const auto pair = static_cast<std::size_t>(BirthplaceTable::pairIndex(first, second));
            // The code is looked up without the spaces around it, while the place's own text keeps
            // them.
            residenceFacts_[pair] = residenceFactsOf(trimmed(record->code));
            const WindowTexts::Place& place = window_->places()[pair];
            longestPlace = std::max(longestPlace,
                                    place.name.size() + place.province.size() + place.code.size());
        }
    }
    // A defect can put one of these places in the row instead, so their lengths count as well.
    if (defectPlaces) {
        for (const larvanto::PlaceLives::Record& place : *defectPlaces)
            longestPlace = std::max(longestPlace,
                                    place.name.size() + place.province.size() + place.code.size());
    }
    // The place counts twice, as birthplace and at the head of the address. With names of at most
    // 12 and 10 bytes and a place of 26 this gives 12 + 10 + 2 * 26 = 74.
    longestTexts_ = longest + longestGiven + 2 * longestPlace;
}

// For persons of the population italy. The tables are kept as a pointer and must outlive this
// object; the window texts are not made, so the fill() for the other kind of person cannot be used
// on it.
FieldValues::FieldValues(const ItalyTables& tables, const IdentityMaker& identity)
    : maker_(&identity), tables_(&tables) {
    std::size_t longestNames = 0;
    // Adds up the longest name of all three lists. A person bears a given name from only one of
    // the two lists, so the sum is at least what a row needs.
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
    // The facts are added in the order of the residences, so that person.residence is an index
    // into both. The name counts twice because it stands in the address and again as the
    // municipality of residence.
    for (const ItalyResidence& residence : tables.residences()) {
        residenceFacts_.push_back(residenceFactsOf(residence.code));
        longestPlace = std::max(longestPlace, 2 * residence.name.size());
    }
    surnameLetters_ = mailLetters(tables.names().surnames);
    femaleLetters_ = mailLetters(tables.names().female);
    // In this population givenLetters_ holds the men's names alone; the women's have a list of
    // their own.
    givenLetters_ = mailLetters(tables.names().male);
    longestTexts_ = longestNames + 2 * longestPlace;
}

// Makes the identity inside the row and sets its fields. Without facts the maker gets an empty
// ISTAT code, and the fields that come from the facts are left as they were.
void FieldValues::identityValues(FieldRow& row, std::uint64_t number, std::string_view given,
                                 std::string_view surname, DateValue birth,
                                 const ResidenceFacts* facts) const {
    Identity& id = row.identity;
    maker_->make(number, {given, surname, birth, facts ? facts->istatCode : std::string_view()},
                 id);
    if (facts) {
        // Scales a 32-bit draw to an index: with 4 postcodes a draw of 3,221,225,472, three
        // quarters of the range, gives 3. The product is made in 64 bits so that it cannot
        // overflow, and the index stays below the number of postcodes.
        if (!facts->postcodes.empty())
            set(row, Field::Postcode,
                facts->postcodes[(std::uint64_t{id.postcode} * facts->postcodes.size()) >> 32]);
        set(row, Field::ResidenceProvince, facts->province);
        set(row, Field::ResidenceRegion, facts->region);
        set(row, Field::ResidenceIstatCode, facts->istatCode);
    }
    set(row, Field::Email, id.email);
    set(row, Field::Pec, id.pec);
    set(row, Field::Iban, std::string_view(id.iban.data(), id.iban.size()));
    // Without a VAT number the field keeps the empty value that fill() gave it.
    if (id.hasVat)
        set(row, Field::VatNumber, std::string_view(id.vat.data(), id.vat.size()));
    set(row, Field::IdCardNumber, std::string_view(id.idCard.data(), id.idCard.size()));
    // Each date has its own buffer, 0 and 1 for the card and 2 and 3 for the passport, as all four
    // can stand in one row.
    isoDate(row.dates[0], id.idCardIssued);
    isoDate(row.dates[1], id.idCardExpires);
    set(row, Field::IdCardIssued, std::string_view(row.dates[0], 10));
    set(row, Field::IdCardExpires, std::string_view(row.dates[1], 10));
    if (id.hasPassport) {
        set(row, Field::PassportNumber, std::string_view(id.passport.data(), id.passport.size()));
        isoDate(row.dates[2], id.passportIssued);
        isoDate(row.dates[3], id.passportExpires);
        set(row, Field::PassportIssued, std::string_view(row.dates[2], 10));
        set(row, Field::PassportExpires, std::string_view(row.dates[3], 10));
    }
}

// Needs an object made from a birthplace table, as it reads the window texts.
void FieldValues::fill(const Person& person, std::uint64_t number, bool identity,
                       FieldRow& row) const {
    // A row is used again for the next person. Fields that not everyone has, such as the passport,
    // would otherwise keep the value of the person before.
    row.text = {};
    row.defect = {};
    // Choices count from 1 and the lists from 0.
    const auto surnameIndex = static_cast<std::size_t>(person.surname.scelta - 1);
    const auto givenIndex = static_cast<std::size_t>(person.givenName.scelta - 1);
    const DateValue birth{person.birthDate.anno, person.birthDate.mese, person.birthDate.giorno};
    set(row, Field::Surname, window_->surnames()[surnameIndex]);
    set(row, Field::GivenName, window_->givenNames()[givenIndex]);
    isoDate(row.birthDate, birth);
    set(row, Field::BirthDate, std::string_view(row.birthDate, 10));
    set(row, Field::Sex, "M");
    // One index serves both the place and, further down, its residence facts.
    const auto pair = static_cast<std::size_t>(
        BirthplaceTable::pairIndex(person.letters.sceltaLettera1, person.letters.sceltaLettera2));
    const WindowTexts::Place& place = window_->places()[pair];
    set(row, Field::Birthplace, place.name);
    set(row, Field::Province, place.province);
    set(row, Field::CadastralCode, place.code);
    // The buffer takes 11 characters; a longer number is cut there, and a shorter one gives a
    // shorter view.
    for (std::size_t i = 0; i < person.mobile.text.size() && i < 11; ++i)
        row.mobile[i] = static_cast<char>(person.mobile.text[i]);
    set(row, Field::Mobile,
        std::string_view(row.mobile, std::min<std::size_t>(11, person.mobile.text.size())));
    const std::string& street =
        window_->streets()[static_cast<std::size_t>(person.residence.scelta - 1)];
    // The width follows the number, so that no zeros stand in front: 7, 42 and 305 take one, two
    // and three digits.
    const auto numero = static_cast<unsigned>(person.residence.numero);
    const std::string_view house(row.houseNumber,
                                 static_cast<std::size_t>(writeDigits(row.houseNumber, numero,
                                                                      numero >= 100  ? 3
                                                                      : numero >= 10 ? 2
                                                                                     : 1) -
                                                          row.houseNumber));
    // These persons live where they were born, so the birthplace also heads the address.
    composeAddress(row.address, place.name, street, house);
    set(row, Field::Address, row.address);
    set(row, Field::TaxCode, taxCodeText(person.taxCode, row));
    if (identity) {
        const ResidenceFacts* facts = residenceFacts_[pair];
        identityValues(row, number, givenLetters_[givenIndex], surnameLetters_[surnameIndex], birth,
                       facts);
        set(row, Field::Street, street);
        set(row, Field::HouseNumber, house);
        set(row, Field::ResidenceMunicipality, place.name);
        // Without facts the province of the birthplace fills the field, which would otherwise stay
        // empty.
        if (!facts)
            set(row, Field::ResidenceProvince, place.province);
    }
}

// Needs an object made from ItalyTables. Unlike the other fill(), it takes the residence apart
// from the birthplace and handles both sexes.
void FieldValues::fill(const ItalyPerson& person, std::uint64_t number, bool identity,
                       FieldRow& row) const {
    row.text = {};
    row.defect = {};
    const ItalyNames& names = tables_->names();
    set(row, Field::Surname, names.surnames.names[person.surname].utf8);
    set(row, Field::GivenName,
        (person.female ? names.female : names.male).names[person.givenName].utf8);
    isoDate(row.birthDate, person.birthDate);
    set(row, Field::BirthDate, std::string_view(row.birthDate, 10));
    set(row, Field::Sex, person.female ? "F" : "M");
    const ItalyPlace& place = tables_->places()[person.birthplace];
    set(row, Field::Birthplace, place.name);
    set(row, Field::Province, place.province);
    set(row, Field::CadastralCode, place.code);
    // Three digits of prefix and a hyphen leave seven of the 11 characters for the digits copied
    // behind them.
    writeDigits(row.mobile, static_cast<unsigned>(person.mobilePrefix), 3);
    row.mobile[3] = '-';
    std::copy(person.mobileDigits.begin(), person.mobileDigits.end(), row.mobile + 4);
    set(row, Field::Mobile, std::string_view(row.mobile, 11));
    const ItalyResidence& residence = tables_->residences()[person.residence];
    const std::string_view street = streetNames()[person.street].text;
    // The writer returns the position after the last character, so the difference is the length.
    const std::string_view house(
        row.houseNumber, static_cast<std::size_t>(writeHouseNumber(row.houseNumber, person.house) -
                                                  row.houseNumber));
    composeAddress(row.address, residence.name, street, house);
    set(row, Field::Address, row.address);
    set(row, Field::TaxCode, taxCodeText(person.taxCode, row));
    if (identity) {
        const ResidenceFacts* facts = residenceFacts_[person.residence];
        // A given name's index counts within the list of its sex, so the mail letters must come
        // from the list of that same sex.
        identityValues(row, number,
                       (person.female ? femaleLetters_ : givenLetters_)[person.givenName],
                       surnameLetters_[person.surname], person.birthDate, facts);
        set(row, Field::Street, street);
        set(row, Field::HouseNumber, house);
        set(row, Field::ResidenceMunicipality, residence.name);
    }
}

// Must follow fill(), which clears the defect and sets the very fields replaced here.
void FieldValues::applyDefect(const RowDefect& defect, FieldRow& row) const {
    row.defect = defectWord(defect.kind);
    // A row without a defect still gets the word for none, and its tax code stays as it is.
    if (defect.kind == CodeDefect::None)
        return;
    // Copied into the row, so that the text does not depend on how long the defect lives.
    row.taxCodeText.assign(defect.code.view());
    set(row, Field::TaxCode, row.taxCodeText);
    // The defect concerns the code alone, and the birthplace fields keep what fill() gave them.
    if (defect.placeRow == RowDefect::NoPlace)
        return;
    // The row number counts in the tables' places for the population italy, and otherwise in the
    // list given to the constructor, which must then not be null.
    if (tables_) {
        const ItalyPlace& place = tables_->places()[defect.placeRow];
        set(row, Field::Birthplace, place.name);
        set(row, Field::Province, place.province);
        set(row, Field::CadastralCode, place.code);
    } else {
        const larvanto::PlaceLives::Record& place = (*defectPlaces_)[defect.placeRow];
        set(row, Field::Birthplace, place.name);
        set(row, Field::Province, place.province);
        set(row, Field::CadastralCode, place.code);
    }
}
