#include "generator/person_fields.h"

#include "core/utf8.h"

namespace {

template <std::size_t N>
std::vector<std::string> utf8Pool(const std::array<std::u16string_view, N>& pool) {
    std::vector<std::string> texts;
    texts.reserve(N);
    for (const std::u16string_view text : pool)
        texts.push_back(toUtf8(text));
    return texts;
}

void appendDate(FieldTexts& out, int year, int month, int day) {
    out.appendDigits(static_cast<unsigned>(year), 4);
    out.append('-');
    out.appendDigits(static_cast<unsigned>(month), 2);
    out.append('-');
    out.appendDigits(static_cast<unsigned>(day), 2);
}

void appendAscii(FieldTexts& out, std::u16string_view text) {
    for (const char16_t c : text) {
        if (c < 0x80) {
            out.append(static_cast<char>(c));
        } else {
            out.append(toUtf8(std::u16string_view(&c, 1)));
        }
    }
}

} // namespace

void FieldTexts::appendDigits(unsigned value, int width) {
    char digits[10];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    bytes_.append(digits, static_cast<std::size_t>(width));
}

void FieldTexts::appendNumber(unsigned value) {
    appendDigits(value, value >= 100'000  ? 6
                        : value >= 10'000 ? 5
                        : value >= 1000   ? 4
                        : value >= 100    ? 3
                        : value >= 10     ? 2
                                          : 1);
}

WindowFieldWriter::WindowFieldWriter(const BirthplaceTable& birthplaces)
    : surnames_(utf8Pool(surnamePool)), givenNames_(utf8Pool(givenNamePool)),
      streets_(utf8Pool(streetPool)), places_(BirthplaceTable::Pairs) {
    for (int first = 1; first <= BirthplaceTable::Letters; ++first) {
        for (int second = 1; second <= BirthplaceTable::Letters; ++second) {
            if (const larvanto::MunicipalityRecord* record = birthplaces.at(first, second))
                places_[static_cast<std::size_t>(BirthplaceTable::pairIndex(first, second))] = {
                    toUtf8(record->name), toUtf8(record->province), toUtf8(record->code)};
        }
    }
}

void WindowFieldWriter::write(const Person& person, FieldTexts& out) const {
    const Place& place = places_[static_cast<std::size_t>(
        BirthplaceTable::pairIndex(person.letters.sceltaLettera1, person.letters.sceltaLettera2))];
    out.clear();
    out.append(surnames_[static_cast<std::size_t>(person.surname.scelta - 1)]);
    out.end(0);
    out.append(givenNames_[static_cast<std::size_t>(person.givenName.scelta - 1)]);
    out.end(1);
    appendDate(out, person.birthDate.anno, person.birthDate.mese, person.birthDate.giorno);
    out.end(2);
    appendAscii(out, PersonSex);
    out.end(3);
    out.append(place.name);
    out.end(4);
    out.append(place.province);
    out.end(5);
    out.append(place.code);
    out.end(6);
    appendAscii(out, person.mobile.text);
    out.end(7);
    out.append(place.name);
    out.append(AddressStreetLead);
    out.append(streets_[static_cast<std::size_t>(person.residence.scelta - 1)]);
    out.append(' ');
    out.appendNumber(static_cast<unsigned>(person.residence.numero));
    out.end(8);
    appendAscii(out, person.taxCode);
    out.end(9);
}

ItalyFieldWriter::ItalyFieldWriter(const ItalyTables& tables)
    : tables_(tables), streets_(utf8Pool(streetPool)) {}

void ItalyFieldWriter::write(const ItalyPerson& person, FieldTexts& out) const {
    const ItalyNames& names = tables_.names();
    const ItalyPlace& place = tables_.places()[person.birthplace];
    out.clear();
    out.append(names.surnames.names[person.surname].utf8);
    out.end(0);
    out.append((person.female ? names.female : names.male).names[person.givenName].utf8);
    out.end(1);
    appendDate(out, person.birthDate.year, person.birthDate.month, person.birthDate.day);
    out.end(2);
    out.append(person.female ? 'F' : 'M');
    out.end(3);
    out.append(place.name);
    out.end(4);
    out.append(place.province);
    out.end(5);
    out.append(place.code);
    out.end(6);
    out.appendDigits(static_cast<unsigned>(person.mobilePrefix), 3);
    out.append('-');
    out.append(std::string_view(person.mobileDigits.data(), person.mobileDigits.size()));
    out.end(7);
    out.append(tables_.residences()[person.residence].name);
    out.append(AddressStreetLead);
    out.append(streets_[person.street]);
    out.append(' ');
    out.appendNumber(static_cast<unsigned>(person.houseNumber));
    out.end(8);
    appendAscii(out, person.taxCode);
    out.end(9);
}
