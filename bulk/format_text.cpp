#include "bulk/format_text.h"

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
