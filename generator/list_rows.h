#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The lists compiled into the program, read as tab-separated text with a header line: a fault in
// one is a fault of the build, said with the list's name and the line.

// 'text', for a message; appended piece by piece, as GCC 12 warns wrongly about
// "'" + std::string(text).
std::string quotedText(std::string_view text);

// Throws std::runtime_error "LIST:LINE: WHY".
[[noreturn]] void refuseListLine(std::string_view list, std::size_t line, const std::string& why);

// The rows after the header, each split into exactly as many fields as the header has; the text
// must end in a line end and start with that header.
std::vector<std::vector<std::string_view>> listRows(std::string_view text, std::string_view header,
                                                    std::string_view list);
