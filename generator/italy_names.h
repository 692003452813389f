#pragma once

#include "generator/alias_table.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The given names of each sex and the surnames of the population `italy`, from the lists compiled
// into the program (data/given_names_female.tsv, data/given_names_male.tsv, data/surnames.tsv,
// each with its lines of data/names_added.tsv after it), with their weights.
struct NameList {
    struct Name {
        std::u16string
            text;         // for the tax code: accented vowels as plain ones, as the registry reads
        std::string utf8; // as written out
        std::uint32_t weight = 0;
    };
    std::vector<Name> names;
    AliasTable draw; // over names, by weight
    // Given names: a draw over names for each decade of birth from FirstNameDecade up to the one
    // of firstListedYear, which serves the years before it, then one for each year from
    // firstListedYear on; the first serves every earlier year, the last every later one. None
    // for surnames.
    std::vector<AliasTable> byGeneration;
    int firstListedYear = 0;
    // Surnames, for those born in each region (ItalyFigures::regions): a surname weighs its
    // weight times its factor there, drawn as a mixture: with the share `extraBelow` of 2^32 from
    // the region's surnames by weight times (factor - 1), else from `draw`. None for given names.
    struct Regional {
        std::uint64_t extraBelow = 0;
        std::vector<std::uint32_t> names; // indices into names
        AliasTable extra;                 // over those
    };
    std::vector<Regional> byRegion;

    const AliasTable& forYear(int year) const;
};

inline constexpr int FirstNameDecade = 1900;

// The draws by decade of birth that come before the first year listed year by year.
inline constexpr int decadesBefore(int firstListedYear) {
    return (firstListedYear - 1 - FirstNameDecade) / 10 + 1;
}

// The names of the citizens of one foreign state: draws over a few indices into ItalyNames' lists.
struct ForeignNames {
    struct Draw {
        std::vector<std::uint32_t> names; // indices into the list
        AliasTable draw;                  // over names
        std::uint32_t from(std::uint64_t bits) const { return names[draw.draw(bits)]; }
    };
    std::string state; // its cadastral code
    Draw female;       // into ItalyNames::female.names
    Draw male;
    Draw surnamesOfWomen; // into ItalyNames::surnames.names
    Draw surnamesOfMen;
};

struct ItalyNames {
    NameList female;
    NameList male;
    NameList surnames;
    std::vector<ForeignNames> foreign; // by state
};

// A name as written (UTF-8) with its text for the tax code, weight 0; a name that is empty, has
// spaces around it or is not UTF-8 text throws std::runtime_error naming what and line.
NameList::Name parseName(std::string_view text, std::string_view what, std::size_t line);

// The lists compiled into the program as text (name_texts.h), parsed, with the given names
// weighed by their generation (italy_generations.h), the surnames by region (italy_regions.h) and
// the foreign names added (italy_foreign_names.h). The build runs this once and compiles the
// result in as tables (name_tables.h); a fault in the lists is a fault of the build and throws
// std::runtime_error naming the line.
ItalyNames weighItalyNames();

// The same as the tables made at build time, set up on the first call without parsing or
// weighing anything: the draws read the tables in place.
const ItalyNames& italyNames();

// The same from given texts: a list `name<TAB>weight` after the header `name<TAB>weight`, and the
// additions `list<TAB>name<TAB>weight<TAB>why` after their header, list being female, male or
// surnames.
ItalyNames parseItalyNames(std::string_view female, std::string_view male,
                           std::string_view surnames, std::string_view added);
