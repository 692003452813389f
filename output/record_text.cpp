/*
 * Writes a text as one value of the chosen format. appendFormatValue asks formatQuotes whether to
 * put quotes around it and leaves the escapes inside them to appendFormatInner; formatValue
 * returns the same in a new string.
 */
#include "output/record_text.h"

bool formatQuotes(OutputFormat format, std::string_view text) {
    switch (format) {
    case OutputFormat::Tsv:
        return false;
    case OutputFormat::Csv:
        // So a,b is quoted and ab is not.
        return text.find_first_of(",\"\r\n") != std::string_view::npos;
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
        for (const char c : text) {
            // A quote is doubled: a"b becomes a""b.
            if (c == '"')
                out += '"';
            out += c;
        }
        return;
    case OutputFormat::Json:
    case OutputFormat::Jsonl:
        for (const char c : text) {
            // Where char is signed, bytes from 0x80 are negative and would pass for control
            // characters below.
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
