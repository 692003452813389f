/*
 * Cuts a tab-separated list into rows of fields and stops at the first fault with an exception
 * naming the list and the line. The fields are views into the text handed in, which must outlive
 * them.
 */
#include "generator/list_rows.h"

#include "generator/text_split.h"

#include <stdexcept>

std::string quotedText(std::string_view text) {
    std::string out(1, '\'');
    out += text;
    out += '\'';
    return out;
}

void refuseListLine(std::string_view list, std::size_t line, const std::string& why) {
    throw std::runtime_error(std::string(list) + ":" + std::to_string(line) + ": " + why);
}

std::vector<std::vector<std::string_view>> listRows(std::string_view text, std::string_view header,
                                                    std::string_view list) {
    if (text.empty() || text.back() != '\n')
        refuseListLine(list, 1, "no line end at the end");
    // The last line end goes first, so that it does not open one more, empty row.
    text.remove_suffix(1);
    const auto lines = split(text, '\n');
    if (lines.front() != header)
        refuseListLine(list, 1, "the header is not " + std::string(header));
    const std::size_t fields = split(header, '\t').size();
    std::vector<std::vector<std::string_view>> out;
    out.reserve(lines.size() - 1);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        out.push_back(split(lines[i], '\t'));
        if (out.back().size() != fields)
            refuseListLine(list, i + 1, "not " + std::to_string(fields) + " fields");
    }
    return out;
}
