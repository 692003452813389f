#include "core/output_format.h"

std::optional<OutputFormat> parseFormat(std::string_view text) {
    if (text == "csv")
        return OutputFormat::Csv;
    if (text == "tsv")
        return OutputFormat::Tsv;
    if (text == "json")
        return OutputFormat::Json;
    if (text == "jsonl")
        return OutputFormat::Jsonl;
    return std::nullopt;
}
