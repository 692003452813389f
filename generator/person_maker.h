#pragma once

#include "directory/municipality_record.h"
#include "generator/draws.h"
#include "generator/random_source.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

// What the municipality box makes of each pair of typed letters: the municipality it completes
// to on a hit, nothing on a miss or when nothing is found. Selectors are 1 to 21, as drawn.
class BirthplaceTable {
public:
    static constexpr int Letters = static_cast<int>(letterTable.size());
    static constexpr int Pairs = Letters * Letters;

    // The text the box holds once both letters are typed.
    static std::u16string typedText(int sceltaLettera1, int sceltaLettera2);
    // 0 to Pairs - 1, the first letter major.
    static int pairIndex(int sceltaLettera1, int sceltaLettera2) {
        return (sceltaLettera1 - 1) * Letters + (sceltaLettera2 - 1);
    }

    void set(int sceltaLettera1, int sceltaLettera2,
             std::optional<larvanto::MunicipalityRecord> record);
    const larvanto::MunicipalityRecord* at(int sceltaLettera1, int sceltaLettera2) const {
        const auto& entry =
            m_entries[static_cast<std::size_t>(pairIndex(sceltaLettera1, sceltaLettera2))];
        return entry ? &*entry : nullptr;
    }
    int hits() const;

private:
    std::array<std::optional<larvanto::MunicipalityRecord>, Pairs> m_entries;
};

// One person as the window leaves it at rest after a press: the fields of the generation whose
// letters completed to a birthplace, sex "M", and the tax code of that birthplace.
struct Person {
    PoolDraw givenName;
    PoolDraw surname;
    BirthDate birthDate;
    BirthplaceLetters letters;
    const larvanto::MunicipalityRecord* birthplace = nullptr;
    MobileNumber mobile;
    Residence residence;
    std::u16string taxCode;
    // Generations drawn for this person, the hitting one included.
    int generations = 0;
};

inline constexpr std::u16string_view PersonSex = u"M";

// Draws generations until one's letters complete to a birthplace. A generation whose letters
// miss shows none of its other fields, so only the letters are drawn for it; the fields of the
// hitting generation are drawn after its letters. Each field is drawn by the window's own draw,
// so every field has the window's distribution. Precondition: table.hits() > 0.
void makePerson(RandomSource& source, const BirthplaceTable& table, Person& person);
