#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The figures of Italy's residents that the population italy follows, from the lists of data/
// compiled into the program: residents by age and sex, the states they were born in, the states
// that held a territory before its state existed, the regions of the provinces and the mobile
// prefixes in use, and the share born abroad by age.
struct ItalyFigures {
    // Residents by whole years of age, from 0 up to the oldest.
    std::vector<std::uint32_t> men;
    std::vector<std::uint32_t> women;

    struct State {
        std::string code;
        std::uint32_t weight = 0;  // per 100,000 of the residents born abroad
        std::uint32_t foreign = 0; // foreign citizens among them, in millionths
    };
    std::vector<State> states; // sorted by code
    // A state the list does not name: ten per 100,000 of the born abroad, foreign citizens like
    // most.
    static constexpr std::uint32_t UnlistedStateWeight = 10;
    static constexpr std::uint32_t UnlistedForeign = 850'000;

    // Before day `until` (days from 1970-01-01), those born in state `code` were born in `holder`.
    struct Handover {
        std::string code;
        std::int32_t until = 0;
        std::string holder;
    };
    std::vector<Handover> handovers; // by code, then until

    std::vector<std::string> regions;
    struct Province {
        std::string code;
        std::uint8_t region = 0; // in regions
    };
    std::vector<Province> provinces; // sorted by code
    // The region of each province of two capital letters, by its letters; NoRegionHere for none.
    static constexpr std::uint8_t NoRegionHere = 255;
    std::array<std::uint8_t, 26 * 26> regionByLetters{};

    std::vector<std::int16_t> mobilePrefixes;

    // The share born abroad among the residents of an age band and sex, in millionths, by the
    // band's first age; the last band holds every older age.
    struct AbroadBand {
        int from = 0;
        std::uint32_t men = 0;
        std::uint32_t women = 0;
    };
    std::vector<AbroadBand> abroadBands; // by from, the first from 0

    // The day men and women were counted (days from 1970-01-01), the births of each year since,
    // and the mortality of men, then of women: a hazard of makeham + gompertz * e^(slope * age) a
    // year.
    std::int32_t countedOn = 0;
    struct Births {
        int year = 0;
        std::uint32_t boys = 0;
        std::uint32_t girls = 0;
    };
    std::vector<Births> births; // by year
    struct Mortality {
        double makeham = 0;
        double gompertz = 0;
        double slope = 0;
    };
    std::vector<Mortality> mortality; // none, or men and women

    std::uint32_t stateWeight(std::string_view code) const;
    std::optional<std::uint8_t> regionOf(std::string_view province) const;
};

// Parsed once; the lists are checked by the tests, so a fault in them is a fault of the build and
// throws std::runtime_error naming the file and the line.
const ItalyFigures& italyFigures();

struct ItalyFigureTexts {
    std::string_view ages;      // age, men, women
    std::string_view countries; // code, name, per_100000, foreign_percent
    std::string_view handovers; // code, until, holder, why
    std::string_view regions;   // province, region
    std::string_view mobile;    // prefix, operator
    std::string_view abroad;    // from, men, women (percent)
    std::string_view births;    // year, boys, girls
    std::string_view mortality; // sex, makeham, gompertz, slope
};
ItalyFigures parseItalyFigures(const ItalyFigureTexts& texts);
