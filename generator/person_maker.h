#pragma once

#include "directory/municipality_record.h"
#include "directory/municipality_store.h"
#include "directory/place_lives.h"
#include "directory/store_result.h"
#include "generator/draws.h"
#include "generator/random_source.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

    // Every pair completed with the very seek the window's type-ahead runs, in the cursor's read
    // transaction, which stays open. A pair whose seek or field's read fails is left without a
    // birthplace, and the first such failure is kept in failure.
    static BirthplaceTable complete(larvanto::MunicipalityCursor& cursor,
                                    std::optional<larvanto::StoreError>& failure);

    void set(int sceltaLettera1, int sceltaLettera2,
             std::optional<larvanto::MunicipalityRecord> record);
    const larvanto::MunicipalityRecord* at(int sceltaLettera1, int sceltaLettera2) const {
        const auto& entry =
            m_entries[static_cast<std::size_t>(pairIndex(sceltaLettera1, sceltaLettera2))];
        return entry ? &*entry : nullptr;
    }
    int hits() const;

    // The days on which the birthplace of the pair existed (set() first). Once any pair has its
    // days, a pair without them names a place that never existed; while none has, as for a
    // directory without the places' lives, every birthplace existed on every day.
    void setLives(int sceltaLettera1, int sceltaLettera2,
                  std::span<const larvanto::PlaceLives::Span> lives);
    // Every pair's days, from lives that hold those of codes() at least.
    void setLives(const larvanto::PlaceLives& lives);
    // The cadastral codes of the birthplaces as the tax code takes them, without the spaces
    // around them, once each.
    std::vector<std::u16string> codes() const;
    bool checksDates() const { return m_checksDates; }
    // Whether the birthplace of the pair existed on the day, a DayKey.
    bool existedOn(int pair, std::int32_t day) const {
        if (!m_checksDates) {
            return true;
        }
        const auto [first, last] = m_livesOf[static_cast<std::size_t>(pair)];
        return larvanto::PlaceLives::holds(std::span(m_lives).subspan(first, last - first), day);
    }
    // Whether some birthplace existed on some day the birth date draw makes: otherwise no
    // generation is ever a person.
    bool anyPersonPossible() const;

private:
    std::array<std::optional<larvanto::MunicipalityRecord>, Pairs> m_entries;
    bool m_checksDates = false;
    std::vector<larvanto::PlaceLives::Span> m_lives;
    // [first, last) in m_lives, by pair.
    std::array<std::pair<std::uint32_t, std::uint32_t>, Pairs> m_livesOf{};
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
    // Generations drawn for this person, the one it is included.
    int generations = 0;
    // Of them, those whose letters completed to a birthplace that did not exist on their birth
    // date.
    int impossible = 0;
};

inline constexpr std::u16string_view PersonSex = u"M";

// Draws generations until one's letters complete to a birthplace that existed on its birth date.
// A generation whose letters miss shows none of its other fields, so only the letters are drawn
// for it; a hitting one draws the given name, the surname and the birth date after its letters.
// When the birthplace did not exist on that date, the generations that replace it are drawn by a
// branch of the source (RandomSource::branch), so the source itself goes on as if the person had
// been kept: it draws the mobile number and the address, and the persons after this one are the
// same whether or not the rule rejected it. Each field is drawn by the window's own draw, so every
// field has the window's distribution. Precondition: table.anyPersonPossible().
void makePerson(RandomSource& source, const BirthplaceTable& table, Person& person);
