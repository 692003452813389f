#pragma once

#include "core/date_value.h"
#include "generator/alias_table.h"
#include "generator/italy_names.h"
#include "generator/random_source.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The population `italy`: women and men born in a municipality that existed on their birth date,
// weighted by its population, or abroad in a state that existed then; given names of their sex and
// surnames by weight; a residence in a municipality of today, weighted by its population.

// A municipality or a foreign state in one span of its life.
struct ItalyPlace {
    std::string code; // the cadastral code: four capital letters or digits (A001, Z118)
    std::string name; // as written out (UTF-8)
    std::string province;
    // Days from 1970-01-01: the place exists on day D when begin <= D < end.
    std::int32_t begin = 0;
    std::int32_t end = 0;
    // Relative to the others of its kind; 0 is never drawn.
    std::uint32_t weight = 0;

    bool existsOn(std::int32_t day) const { return begin <= day && day < end; }
};

struct ItalyResidence {
    std::string name; // UTF-8
    std::uint32_t weight = 0;
    std::string code; // cadastral, for the facts of the structured residence
};

// A share in millionths, 0 to 1,000,000.
inline constexpr std::uint32_t ShareScale = 1'000'000;

struct ItalySettings {
    std::uint32_t women = 0;  // share of women
    std::uint32_t abroad = 0; // share born abroad
    // Birth days, inclusive, as days from 1970-01-01.
    std::int32_t firstDay = 0;
    std::int32_t lastDay = 0;
};

class ItalyTables {
public:
    // The error is one line naming what is missing, e.g. a day of the birth range on which no
    // municipality of positive weight exists, or what is wrong, e.g. a code that is not four
    // capital letters or digits.
    static std::variant<ItalyTables, std::string> make(std::vector<ItalyPlace> municipalities,
                                                       std::vector<ItalyPlace> states,
                                                       std::vector<ItalyResidence> residences,
                                                       const ItalyNames& names,
                                                       const ItalySettings& settings);

    // Municipalities first, then states.
    const std::vector<ItalyPlace>& places() const { return places_; }
    std::size_t municipalities() const { return municipalities_; }
    const std::vector<ItalyResidence>& residences() const { return residences_; }
    const ItalyNames& names() const { return *names_; }
    const ItalySettings& settings() const { return settings_; }

    // The birthplace of a person born on day: an index into places(), drawn among the
    // municipalities (or the states) that exist on that day by weight.
    std::uint32_t drawBirthplace(RandomSource& source, bool abroad, std::int32_t day) const;
    std::uint32_t drawResidence(RandomSource& source) const {
        return residenceDraw_.draw(source.bits());
    }

private:
    ItalyTables() = default;

    // A draw over places [first, first + size), attempted by the alias table and kept when the
    // place exists on the day.
    struct Kind {
        std::uint32_t first = 0;
        AliasTable draw;
    };
    std::uint32_t drawExisting(RandomSource& source, const Kind& kind, std::uint32_t size,
                               std::int32_t day) const;

    std::vector<ItalyPlace> places_;
    std::size_t municipalities_ = 0;
    Kind municipalityDraw_;
    Kind stateDraw_;
    std::vector<ItalyResidence> residences_;
    AliasTable residenceDraw_;
    const ItalyNames* names_ = nullptr;
    ItalySettings settings_;
};

struct ItalyPerson {
    bool female = false;
    bool abroad = false;
    std::int32_t birthDay = 0;
    DateValue birthDate{};
    std::uint32_t givenName = 0; // in the list of the person's sex
    std::uint32_t surname = 0;
    std::uint32_t birthplace = 0; // in places()
    std::int16_t mobilePrefix = 0;
    std::array<char, 7> mobileDigits{}; // '0' to '8'
    std::uint8_t street = 0;            // 0-based, in the window's pool of 25
    std::int16_t houseNumber = 0;       // 1 to 200
    std::uint32_t residence = 0;
    std::u16string taxCode;
};

// One person: each field from the block's source in this order, one 64-bit output each except
// the birthplace, which takes one for each attempt.
void makeItalyPerson(RandomSource& source, const ItalyTables& tables, ItalyPerson& person);
