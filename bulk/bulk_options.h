#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class OutputFormat { Csv, Tsv, Json, Jsonl };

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

// What a run that makes persons in bulk was asked for. Paths are the raw bytes of the command line.
struct BulkOptions {
    std::uint64_t count = 0;
    OutputFormat format = OutputFormat::Csv;
    std::optional<std::uint64_t> seed;
    std::uint64_t skip = 0;
    std::optional<int> jobs;
    bool header = true;
    std::optional<std::string> output;
    std::optional<std::string> directory;
};

// Decimal digits only (no sign, no spaces), within range.
std::optional<std::uint64_t> parseInRange(std::string_view text, NumberRange range);
// The range as the help and the messages say it: "1 to 256".
std::string rangeText(NumberRange range);
std::optional<OutputFormat> parseFormat(std::string_view text);

// The processors this process may run on, as sched_getaffinity says, within 1 to MaxJobs.
int availableJobs();

// A text for a one-line message: valid UTF-8 stays as it is, anything else (bytes that are not
// UTF-8, control characters) is written as \xNN.
std::string printable(std::string_view bytes);
