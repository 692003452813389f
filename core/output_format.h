#pragma once

#include <optional>
#include <string_view>

enum class OutputFormat { Csv, Tsv, Json, Jsonl };

// "csv", "tsv", "json" or "jsonl".
std::optional<OutputFormat> parseFormat(std::string_view text);
