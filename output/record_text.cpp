#include "output/record_text.h"

#include <algorithm>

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

void appendFormatInner(std::string& out, OutputFormat format, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    switch (format) {
    case OutputFormat::Tsv:
        out += text;
        return;
    case OutputFormat::Csv:
        if (text.find('"') == std::string_view::npos) {
            out += text;
            return;
        }
        for (const char c : text) {
            if (c == '"')
                out += '"';
            out += c;
        }
        return;
    case OutputFormat::Json:
    case OutputFormat::Jsonl:
        if (std::none_of(text.begin(), text.end(), [](char c) {
                return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
            })) {
            out += text;
            return;
        }
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (byte < 0x20) {
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 0xF];
            } else {
                out += c;
            }
        }
        return;
    }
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
