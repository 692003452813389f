#pragma once

#include "core/output_format.h"

#include <cstddef>
#include <string>
#include <string_view>

// How a text stands as a value of a record in each format, for everything that writes records: the
// front ends and the SQLite extension's JSON.

// Whether a value is written between double quotes: in csv when it holds a comma, a quote or a
// line break; in json always; in tsv never, as the directory's fields hold no control character.
bool formatQuotes(OutputFormat format, std::string_view text);
// The text as it stands inside a value: quotes doubled for csv, escaped for json.
void appendFormatInner(std::string& out, OutputFormat format, std::string_view text);
// Whether the text stands inside a value as it is, nothing escaped (tsv always; csv without
// quotes; json between its quotes).
bool formatKeeps(OutputFormat format, std::string_view text);
// The whole value, quotes and all.
std::string formatValue(OutputFormat format, std::string_view text);
void appendFormatValue(std::string& out, OutputFormat format, std::string_view text);
// The same value written at `at`, which has formatValueRoom(text.size()) bytes of room; returns
// its end. For rows put together in a buffer of their own.
char* putFormatValue(char* at, OutputFormat format, std::string_view text);
constexpr std::size_t formatValueRoom(std::size_t bytes) {
    return 6 * bytes + 2;
}
