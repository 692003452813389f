#include "generator/person_maker.h"

#include "core/taxcode.h"
#include "core/trim_spaces.h"
#include "directory/prefix_completion.h"

#include <algorithm>

std::u16string BirthplaceTable::typedText(int sceltaLettera1, int sceltaLettera2) {
    std::u16string text(letterAt(sceltaLettera1));
    text += letterAt(sceltaLettera2);
    return text;
}

BirthplaceTable BirthplaceTable::complete(larvanto::MunicipalityCursor& cursor,
                                          std::optional<larvanto::StoreError>& failure) {
    BirthplaceTable table;
    for (int first = 1; first <= Letters; ++first) {
        for (int second = 1; second <= Letters; ++second) {
            auto found = larvanto::completedRecord(cursor, typedText(first, second));
            if (found)
                table.set(first, second, std::move(found).value());
            else if (!failure)
                failure = found.error();
        }
    }
    return table;
}

std::vector<std::u16string> BirthplaceTable::codes() const {
    std::vector<std::u16string> codes;
    for (const auto& entry : m_entries) {
        if (entry)
            codes.emplace_back(trimSpaces(entry->code));
    }
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

void BirthplaceTable::setLives(const larvanto::PlaceLives& lives) {
    for (int first = 1; first <= Letters; ++first) {
        for (int second = 1; second <= Letters; ++second) {
            if (const auto* record = at(first, second))
                setLives(first, second, lives.spans(trimSpaces(record->code)));
        }
    }
}

void BirthplaceTable::set(int sceltaLettera1, int sceltaLettera2,
                          std::optional<larvanto::MunicipalityRecord> record) {
    m_entries[static_cast<std::size_t>(pairIndex(sceltaLettera1, sceltaLettera2))] =
        std::move(record);
}

void BirthplaceTable::setLives(int sceltaLettera1, int sceltaLettera2,
                               std::span<const larvanto::PlaceLives::Span> lives) {
    const auto first = static_cast<std::uint32_t>(m_lives.size());
    // United, so that existedOn() is a binary search however many lives the place had.
    const auto united = larvanto::PlaceLives::united(lives);
    m_lives.insert(m_lives.end(), united.begin(), united.end());
    m_livesOf[static_cast<std::size_t>(pairIndex(sceltaLettera1, sceltaLettera2))] = {
        first, static_cast<std::uint32_t>(m_lives.size())};
    m_checksDates = true;
}

namespace {

// The birth date draw makes every day from 1940 to 2000 but 29 February.
bool holdsABirthDate(const larvanto::PlaceLives::Span& span) {
    std::int32_t first = std::max(span.begin, DayKey(1940, 1, 1));
    if ((first & 0x1FF) == DayKey(0, 2, 29)) {
        first = DayKey(first >> 9, 3, 1);
    }
    return first < span.end && first <= DayKey(2000, 12, 31);
}

} // namespace

bool BirthplaceTable::anyPersonPossible() const {
    for (int pair = 0; pair < Pairs; ++pair) {
        if (!m_entries[static_cast<std::size_t>(pair)]) {
            continue;
        }
        if (!m_checksDates) {
            return true;
        }
        const auto [first, last] = m_livesOf[static_cast<std::size_t>(pair)];
        for (auto i = first; i < last; ++i) {
            if (holdsABirthDate(m_lives[i])) {
                return true;
            }
        }
    }
    return false;
}

int BirthplaceTable::hits() const {
    int count = 0;
    for (const auto& entry : m_entries) {
        count += entry ? 1 : 0;
    }
    return count;
}

namespace {

// One generation as far as the rule needs it: the letters until they hit (the generations that
// miss), then the names and the birth date. Returns whether the birthplace existed on that date.
bool drawGeneration(RandomSource& source, const BirthplaceTable& table, Person& person) {
    int pair = 0;
    do {
        person.letters = drawBirthplaceLetters(source);
        pair = BirthplaceTable::pairIndex(person.letters.sceltaLettera1,
                                          person.letters.sceltaLettera2);
        person.birthplace = table.at(person.letters.sceltaLettera1, person.letters.sceltaLettera2);
        ++person.generations;
    } while (!person.birthplace);
    person.givenName = drawGivenName(source);
    person.surname = drawSurname(source);
    person.birthDate = drawBirthDate(source);
    const BirthDate& date = person.birthDate;
    return table.existedOn(pair, DayKey(date.anno, date.mese, date.giorno));
}

} // namespace

void makePerson(RandomSource& source, const BirthplaceTable& table, Person& person) {
    person.generations = 0;
    person.impossible = 0;
    if (!drawGeneration(source, table, person)) {
        // Its tax code could never have been issued: no person. A new generation stands in its
        // place, drawn apart.
        RandomSource retry = source.branch();
        do {
            ++person.impossible;
        } while (!drawGeneration(retry, table, person));
    }
    drawMobileNumber(source, person.mobile);
    person.residence = drawResidence(source);
    const BirthDate& date = person.birthDate;
    person.taxCode = CalcoloCodFis(person.surname.text, person.givenName.text,
                                   DateValue{date.anno, date.mese, date.giorno}, PersonSex,
                                   trimSpaces(person.birthplace->code));
}
