#pragma once

#include "bulk/field_list.h"
#include "core/date_value.h"
#include "core/printable.h"
#include "generator/italy_births.h"
#include "core/output_format.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The whole numbers an option takes, from least to most.
struct NumberRange {
    std::uint64_t least;
    std::uint64_t most;
};

inline constexpr NumberRange CountRange{1, 1'000'000'000'000};
inline constexpr NumberRange SeedRange{0, UINT64_MAX};
inline constexpr NumberRange SkipRange{0, 1'000'000'000'000'000};
inline constexpr NumberRange JobsRange{1, 256};
inline constexpr int MaxJobs = static_cast<int>(JobsRange.most);

// window: the window's persons; italy: women and men of all Italy, born in any municipality of
// their time or abroad.
enum class Population { Window, Italy };

struct YearRange {
    int from = 0;
    int to = 0;
};
struct AgeRange {
    int youngest = 0;
    int oldest = 0;
};

// What a run that makes persons in bulk was asked for. Paths are the raw bytes of the command line.
struct BulkOptions {
    std::uint64_t count = 0;
    OutputFormat format = OutputFormat::Csv;
    std::optional<std::uint64_t> seed;
    std::uint64_t skip = 0;
    std::optional<int> jobs;
    bool header = true;
    bool unique = false;
    std::optional<std::string> output;
    std::optional<std::string> directory;
    // The share of rows that carry a defect, in millionths; none and no field defect when unset.
    std::optional<std::uint32_t> defects;
    // --fields: the columns, in their order; the default columns when unset.
    std::optional<std::vector<Field>> fields;
    // --today: the day the run takes for today (generator/run_day.h); the local date when unset.
    std::optional<DateValue> today;

    // For Population::Italy only.
    Population population = Population::Window;
    std::optional<char> sex; // 'M' or 'F'; both when unset
    // Birth years and ages on today's date, inclusive; all of the residents' when unset.
    std::optional<YearRange> born;
    std::optional<AgeRange> age;
    std::optional<std::uint32_t> abroad; // millionths; the default share when unset
};

// Decimal digits only (no sign, no spaces), within range.
std::optional<std::uint64_t> parseInRange(std::string_view text, NumberRange range);
// The range as the help and the messages say it: "1 to 256".
std::string rangeText(NumberRange range);
std::optional<Population> parsePopulation(std::string_view text);

// "FROM-TO", two years of four digits from FirstBirthYear to lastYear, FROM not after TO.
std::optional<YearRange> parseYearRange(std::string_view text, int lastYear);
// "MIN-MAX", two whole numbers from 0 to OldestAge, MIN not above MAX.
std::optional<AgeRange> parseAgeRange(std::string_view text);

// The processors this process may run on, as sched_getaffinity says, within 1 to MaxJobs.
int availableJobs();
