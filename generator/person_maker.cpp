#include "generator/person_maker.h"

#include "core/taxcode.h"
#include "core/trim_spaces.h"

std::u16string BirthplaceTable::typedText(int sceltaLettera1, int sceltaLettera2) {
    std::u16string text(letterAt(sceltaLettera1));
    text += letterAt(sceltaLettera2);
    return text;
}

void BirthplaceTable::set(int sceltaLettera1, int sceltaLettera2,
                          std::optional<larvanto::MunicipalityRecord> record) {
    m_entries[static_cast<std::size_t>(pairIndex(sceltaLettera1, sceltaLettera2))] =
        std::move(record);
}

int BirthplaceTable::hits() const {
    int count = 0;
    for (const auto& entry : m_entries) {
        count += entry ? 1 : 0;
    }
    return count;
}

void makePerson(RandomSource& source, const BirthplaceTable& table, Person& person) {
    person.generations = 0;
    do {
        person.letters = drawBirthplaceLetters(source);
        person.birthplace = table.at(person.letters.sceltaLettera1, person.letters.sceltaLettera2);
        ++person.generations;
    } while (!person.birthplace);
    person.givenName = drawGivenName(source);
    person.surname = drawSurname(source);
    person.birthDate = drawBirthDate(source);
    drawMobileNumber(source, person.mobile);
    person.residence = drawResidence(source);
    const BirthDate& date = person.birthDate;
    person.taxCode = CalcoloCodFis(person.surname.text, person.givenName.text,
                                   DateValue{date.anno, date.mese, date.giorno}, PersonSex,
                                   trimSpaces(person.birthplace->code));
}
