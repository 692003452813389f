#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class OutputFormat { Csv, Tsv, Json, Jsonl };

inline constexpr std::uint64_t MaxCount = 1'000'000'000'000;
inline constexpr std::uint64_t MaxSkip = 1'000'000'000'000'000;
inline constexpr int MaxJobs = 256;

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
};

// Decimal digits only (no sign, no spaces), at most max.
std::optional<std::uint64_t> parseUnsigned(std::string_view text, std::uint64_t max);
std::optional<OutputFormat> parseFormat(std::string_view text);

// The processors this process may run on, as sched_getaffinity says, within 1 to MaxJobs.
int availableJobs();

// A text for a one-line message: valid UTF-8 stays as it is, anything else (bytes that are not
// UTF-8, control characters) is written as \xNN.
std::string printable(std::string_view bytes);
