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
        std::u16string text; // for the tax code: accented vowels as plain ones, as the registry reads
        std::string utf8;    // as written out
        std::uint32_t weight = 0;
    };
    std::vector<Name> names;
    AliasTable draw; // over names, by weight
};

struct ItalyNames {
    NameList female;
    NameList male;
    NameList surnames;
};

// Parsed once, on the first call; the lists are checked by the tests, so a fault in them is a
// fault of the build and throws std::runtime_error naming the line.
const ItalyNames& italyNames();

// The same from given texts: a list `name<TAB>weight` after the header `name<TAB>weight`, and the
// additions `list<TAB>name<TAB>weight<TAB>why` after their header, list being female, male or
// surnames.
ItalyNames parseItalyNames(std::string_view female, std::string_view male,
                           std::string_view surnames, std::string_view added);
