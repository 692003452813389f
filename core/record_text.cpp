#include "core/record_text.h"

#include <algorithm>
#include <cstring>

namespace {

// The text escaped for inside a value, at `at`: quotes doubled for csv, escaped for json.
char* putInner(char* at, OutputFormat format, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    switch (format) {
    case OutputFormat::Tsv:
        break;
    case OutputFormat::Csv:
        for (const char c : text) {
            if (c == '"')
                *at++ = '"';
            *at++ = c;
        }
        return at;
    case OutputFormat::Json:
    case OutputFormat::Jsonl:
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                *at++ = '\\';
                *at++ = c;
            } else if (byte < 0x20) {
                std::memcpy(at, "\\u00", 4);
                at[4] = hex[byte >> 4];
                at[5] = hex[byte & 0xF];
                at += 6;
            } else {
                *at++ = c;
            }
        }
        return at;
    }
    // An empty text's view may hold no pointer at all, which memcpy may not be given.
    if (!text.empty())
        std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

} // namespace

bool formatQuotes(OutputFormat format, std::string_view text) {
    switch (format) {
    case OutputFormat::Tsv:
        return false;
    case OutputFormat::Csv:
        // A loop over the text, not find_first_of, which searches the four characters for each
        // of the text's: thousands of names are formatted before the first row.
        return std::any_of(text.begin(), text.end(),
                           [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
    case OutputFormat::Json:
    case OutputFormat::Jsonl:
        return true;
    }
    return false;
}

bool formatKeeps(OutputFormat format, std::string_view text) {
    switch (format) {
    case OutputFormat::Tsv:
        return true;
    case OutputFormat::Csv:
        return text.find('"') == std::string_view::npos;
    case OutputFormat::Json:
    case OutputFormat::Jsonl:
        return std::none_of(text.begin(), text.end(), [](char c) {
            return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
        });
    }
    return false;
}

void appendFormatInner(std::string& out, OutputFormat format, std::string_view text) {
    if (formatKeeps(format, text)) {
        out += text;
        return;
    }
    const std::size_t at = out.size();
    out.resize(at + formatValueRoom(text.size()));
    out.resize(static_cast<std::size_t>(putInner(out.data() + at, format, text) - out.data()));
}

void appendFormatValue(std::string& out, OutputFormat format, std::string_view text) {
    const bool quotes = formatQuotes(format, text);
    if (quotes)
        out += '"';
    appendFormatInner(out, format, text);
    if (quotes)
        out += '"';
}

std::string formatValue(OutputFormat format, std::string_view text) {
    std::string out;
    appendFormatValue(out, format, text);
    return out;
}

char* putFormatValue(char* at, OutputFormat format, std::string_view text) {
    const bool quotes = formatQuotes(format, text);
    if (quotes)
        *at++ = '"';
    at = formatKeeps(format, text) ? putInner(at, OutputFormat::Tsv, text)
                                   : putInner(at, format, text);
    if (quotes)
        *at++ = '"';
    return at;
}
