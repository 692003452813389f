#pragma once

#include "generator/alias_table.h"

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

// The birth years and ages one may ask of the population italy: from this year on, and up to this
// age on today's date.
inline constexpr int FirstBirthYear = 1900;
inline constexpr int OldestAge = 150;

// The birth dates and sexes of today's residents: each age on today's date weighs what the
// residents of that age and sex count, spread alike over the days on which one is born to be that
// age today, within the birth days and ages asked.
struct BirthRange {
    bool women = true;
    bool men = true;
    // Birth days, inclusive, as days from 1970-01-01.
    std::int32_t firstDay = 0;
    std::int32_t lastDay = 0;
    std::int32_t today = 0;
    // Ages on today's date, inclusive.
    int youngest = 0;
    int oldest = 200;
};

class BirthDraw {
public:
    struct Span {
        std::int32_t first = 0; // the first birth day
        std::uint32_t days = 0;
        bool female = false;
        std::uint16_t age = 0; // on today's date
        // Born abroad when the low half of an output is below it: a share of 2^32.
        std::uint64_t abroadBelow = 0;
    };

    // men and women count the residents by age from 0; the error is one line saying that no
    // resident is of the sex, ages and birth days asked.
    static std::variant<BirthDraw, std::string> make(const std::vector<std::uint32_t>& men,
                                                     const std::vector<std::uint32_t>& women,
                                                     const BirthRange& range);

    const Span& draw(std::uint64_t bits) const { return spans_[draw_.draw(bits)]; }
    // Gives each span the share born abroad of its sex and age.
    void setAbroad(const std::function<std::uint64_t(bool female, int age)>& below);
    const std::vector<Span>& spans() const { return spans_; }
    // The first and the last day any span holds.
    std::int32_t firstDay() const { return firstDay_; }
    std::int32_t lastDay() const { return lastDay_; }

private:
    std::vector<Span> spans_;
    AliasTable draw_;
    std::int32_t firstDay_ = 0;
    std::int32_t lastDay_ = 0;
};

// The day `years` before day, on the same month and day; 29 February goes to 28 February in a
// year that has none.
std::int32_t yearsBefore(std::int32_t day, int years);
