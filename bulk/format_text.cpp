#include "bulk/format_text.h"

bool formatQuotes(OutputFormat format, std::string_view text) {
    switch (format) {
    case OutputFormat::Tsv:
        return false;
    case OutputFormat::Csv:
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
            if (c == '"')
                out += '"';
            out += c;
        }
        return;
    case OutputFormat::Json:
    case OutputFormat::Jsonl:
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

FormatFrame::FormatFrame(OutputFormat format_) : format(format_) {
    const bool json = format == OutputFormat::Json || format == OutputFormat::Jsonl;
    for (std::size_t i = 0; i < PersonFields.size(); ++i) {
        // Built by appending: GCC 12 at -O3 takes assignments of literals here for overlapping
        // copies (-Wrestrict).
        if (json) {
            leads[i].append(i == 0 ? "{\"" : ",\"").append(PersonFields[i]).append("\":");
        } else if (i > 0) {
            leads[i].push_back(format == OutputFormat::Csv ? ',' : '\t');
        }
    }
    rowEnd.append(format == OutputFormat::Csv    ? "\r\n"
                  : format == OutputFormat::Tsv  ? "\n"
                  : format == OutputFormat::Json ? "}"
                                                 : "}\n");
    quote.append(json ? "\"" : "");
}

std::string FormatFrame::prologue(bool header) const {
    if (format == OutputFormat::Json)
        return "[\n";
    if (format == OutputFormat::Jsonl || !header)
        return {};
    std::string line;
    for (std::size_t i = 0; i < PersonFields.size(); ++i) {
        line += leads[i];
        line += PersonFields[i];
    }
    return line + rowEnd;
}

std::string FormatFrame::epilogue() const {
    return format == OutputFormat::Json ? "\n]\n" : "";
}

RowPiece::RowPiece(std::string text) : bytes_(std::move(text)), size_(bytes_.size()) {
    bytes_.resize(size_ + Short, '\0');
}
