#pragma once

#include "core/date_value.h"
#include "core/taxcode_defect.h"
#include "directory/place_lives.h"
#include "generator/italy_person.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The places a defect can put in a code: those that ended before a birth date, those that began
// after one, and the codes no place ever had. Each place is one code with all its lives; row is
// the caller's index of the record whose name and province a row shows for it (its latest).
class DefectPlaces {
public:
    using Code = std::array<char, 4>;
    struct Choice {
        Code code{};
        std::uint32_t row = 0;
    };

    DefectPlaces() = default;
    // row: the index in records.
    static DefectPlaces fromRecords(const std::vector<larvanto::PlaceLives::Record>& records,
                                    const DateValue& today);
    // row: the index in places.
    static DefectPlaces fromItaly(const std::vector<ItalyPlace>& places, const DateValue& today);

    bool knows(std::string_view code) const;
    // A code of a letter N to Y (past the municipalities' A to M, short of the states' Z) and three
    // digits that no place has; nullopt only when the places hold them all.
    std::optional<Code> unknownCode(std::uint64_t bits) const;
    // A place whose every life had ended by day (a DayKey), so that it existed on no day from then.
    std::optional<Choice> endedBy(std::int32_t day, std::uint64_t bits) const;
    // A place whose first life began after day and by today.
    std::optional<Choice> beganAfter(std::int32_t day, std::uint64_t bits) const;

private:
    struct Life {
        Code code{};
        std::int32_t begin = 0; // DayKey, inclusive
        std::int32_t end = 0;   // DayKey, the first day it no longer existed
        std::uint32_t row = 0;
    };
    struct Entry {
        Code code{};
        std::int32_t first = 0; // its first life's begin
        std::int32_t last = 0;  // its last life's end
        std::uint32_t row = 0;
    };
    DefectPlaces(std::vector<Life> lives, const DateValue& today);

    std::vector<bool> known_; // by letter and digits
    std::size_t unknownCodes_ = 0;
    std::vector<Entry> byLast_;  // by last end
    std::vector<Entry> byFirst_; // those begun by today, by first begin
};

// The defect a row carries, if any.
struct RowDefect {
    CodeDefect kind = CodeDefect::None;
    DefectiveCode code;
    // For PlaceDate and PlaceLater: the row of DefectPlaces whose place the row shows, so that the
    // row's birthplace agrees with its code. NoPlace otherwise.
    std::uint32_t placeRow = NoPlace;
    static constexpr std::uint32_t NoPlace = UINT32_MAX;
};

// Which rows of a seeded sequence carry a defect and which: a function of the seed and the row's
// index alone, from a stream of its own, so that the persons are the same with or without it and
// for any split of the run. A row carries one with the share given; which kind does not depend on
// the share, so the rows of a smaller share are among those of a larger one, with the same defects.
class RowDefects {
public:
    // share: millionths (ShareScale). today: the day the birth dates are judged on.
    RowDefects(std::uint64_t seed, std::uint32_t share, const DefectPlaces& places,
               const DateValue& today);

    // The defect of row index; kind None on a row without one. code: the row's person's plain
    // code; birth: its birth date. A code not of the standard form gets none.
    RowDefect of(std::uint64_t index, std::u16string_view code, const DateValue& birth) const;

private:
    std::uint64_t key_;
    std::uint64_t threshold_;
    const DefectPlaces* places_;
    std::int32_t today_;
};
