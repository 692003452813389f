#pragma once

#include <string>
#include <string_view>

// A text for a one-line message: valid UTF-8 stays as it is, anything else (bytes that are not
// UTF-8, control characters) is written as \xNN.
std::string printable(std::string_view bytes);
