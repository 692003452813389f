#pragma once

#include "core/date_value.h"
#include "generator/alias_table.h"
#include "generator/day_weights.h"
#include "generator/italy_births.h"
#include "generator/italy_figures.h"
#include "generator/italy_names.h"
#include "generator/random_source.h"
#include "generator/street_draws.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The population `italy`, Italy's residents of today: birth dates and sexes by the residents' ages;
// born in a municipality that existed on their birth date, weighted by its population, or abroad
// in a state that existed then, weighted by the residents born there; given names of their sex
// and surnames by weight; a residence in a municipality of today, weighted by its population,
// mostly in the region of birth.

inline constexpr std::uint8_t NoRegion = 255;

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
    std::uint8_t region = NoRegion; // in ItalyFigures::regions

    bool existsOn(std::int32_t day) const { return begin <= day && day < end; }
};

struct ItalyResidence {
    std::string name; // UTF-8
    std::uint32_t weight = 0;
    std::uint8_t region = NoRegion;
    std::string code; // cadastral, for the facts of the structured residence
};

// A share in millionths, 0 to 1,000,000.
inline constexpr std::uint32_t ShareScale = 1'000'000;

struct ItalySettings {
    std::uint32_t abroad = 0; // share born abroad
    // Whether that share is of all the residents, each age and sex at its own share by the
    // figures' bands, rather than the same at every age.
    bool abroadByAge = false;
    std::uint32_t sameRegion = 0; // share of those born in Italy who live in their region
    BirthRange births;
};

class ItalyTables {
public:
    // The error is one line naming what is missing, e.g. a day of the birth range on which no
    // municipality of positive weight exists, or what is wrong, e.g. a code that is not four
    // capital letters or digits. The figures give the residents by age and the states that held
    // a territory before its state existed.
    static std::variant<ItalyTables, std::string>
    make(std::vector<ItalyPlace> municipalities, std::vector<ItalyPlace> states,
         std::vector<ItalyResidence> residences, const ItalyNames& names,
         const ItalyFigures& figures, const ItalySettings& settings);

    // Municipalities first, then states.
    const std::vector<ItalyPlace>& places() const { return places_; }
    std::size_t municipalities() const { return municipalities_; }
    const std::vector<ItalyResidence>& residences() const { return residences_; }
    const ItalyNames& names() const { return *names_; }
    const ItalySettings& settings() const { return settings_; }
    const BirthDraw& births() const { return births_; }
    const std::vector<std::int16_t>& mobilePrefixes() const { return figures_->mobilePrefixes; }

    // The birthplace of a person born on day: an index into places(), drawn among the
    // municipalities (or the states) that exist on that day by weight; a state drawn before it
    // existed stands for the state that then held its territory.
    // origin is the place drawn: for a state that had not yet come to be, its own index where the
    // birthplace is its holder's.
    std::uint32_t drawBirthplace(RandomSource& source, bool abroad, std::int32_t day,
                                 std::uint32_t& origin) const;
    std::uint32_t drawBirthplace(RandomSource& source, bool abroad, std::int32_t day) const {
        std::uint32_t origin = 0;
        return drawBirthplace(source, abroad, day, origin);
    }
    // For a state of places(): whether one born there is a foreign citizen, from one output;
    // given names and surnames of that state's lists, if it has them.
    bool foreignCitizen(std::uint32_t state, std::uint64_t bits) const;
    const ForeignNames* foreignNames(std::uint32_t state) const;
    // Two outputs: whether to live in the region of birth, then the municipality.
    std::uint32_t drawResidence(RandomSource& source, std::uint8_t birthRegion) const;

private:
    ItalyTables() = default;

    // A draw over places [first, first + size), attempted by the alias table and kept when the
    // place exists on the day.
    struct Kind {
        std::uint32_t first = 0;
        AliasTable draw;
        // For a day on which the attempts found no place: a draw among those of the day alone.
        std::shared_ptr<const LazyDayWeights> existing = std::make_shared<LazyDayWeights>();
    };
    std::uint32_t drawExisting(RandomSource& source, const Kind& kind, std::uint32_t size,
                               std::int32_t day, std::uint32_t& origin) const;
    std::uint32_t drawMunicipality(RandomSource& source, std::int32_t day) const;
    std::uint32_t pickOnDay(RandomSource& source, const Kind& kind, std::uint32_t size,
                            std::int32_t day) const;
    std::uint32_t heldBy(std::uint32_t place, std::int32_t day) const;

    struct Handover {
        std::int32_t until = 0;
        std::uint32_t holder = 0; // in places_
    };
    // For each state, by date: before `until` its weight is the holder's.
    std::vector<std::vector<Handover>> handovers_;
    struct RegionDraw {
        std::vector<std::uint32_t> residences;
        AliasTable draw;
    };
    std::vector<RegionDraw> regionResidences_;
    BirthDraw births_;
    const ItalyFigures* figures_ = nullptr;
    struct Citizens {
        std::uint64_t foreignBelow = 0; // the high half of an output below it: foreign
        const ForeignNames* names = nullptr;
    };
    std::vector<Citizens> citizens_; // for each state, by its index among the states

    std::vector<ItalyPlace> places_;
    // Each place's begin and end, side by side: an attempt that misses touches these alone, not
    // the place's texts, so a directory of many places that rarely exist stays in the cache.
    struct Life {
        std::int32_t begin = 0;
        std::int32_t end = 0;
        bool holds(std::int32_t day) const { return begin <= day && day < end; }
    };
    std::vector<Life> lives_;
    // The alias table's column of each municipality with the lives of both places it may give,
    // so that an attempt reads one entry: a municipality is never handed over, so the place
    // drawn is the one whose life decides.
    struct Attempt {
        AliasTable::Column column;
        Life own;
        Life alias;
    };
    std::vector<Attempt> municipalityAttempts_;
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
    bool foreign = false; // a foreign citizen, born abroad
    std::int32_t birthDay = 0;
    DateValue birthDate{};
    std::uint32_t givenName = 0; // in the list of the person's sex
    std::uint32_t surname = 0;
    std::uint32_t birthplace = 0; // in places()
    std::int16_t mobilePrefix = 0;
    std::array<char, 7> mobileDigits{}; // '0' to '9'
    std::uint16_t street = 0;           // in streetNames()
    HouseNumber house{};
    std::uint32_t residence = 0;
    std::u16string taxCode;
};

// One person: each field from the block's source in this order, one 64-bit output each except
// the birthplace, which takes one for each attempt, and the residence, which takes two.
void makeItalyPerson(RandomSource& source, const ItalyTables& tables, ItalyPerson& person);
