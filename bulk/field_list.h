#pragma once

#include "generator/person_fields.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

// --fields: "all", or names separated by commas, each once (see parseFieldList of the generator).
// The error is one line that names the field at fault: "--fields: unknown field 'x'.",
// "--fields: 'iban' is given twice.", "--fields: an empty field name (two commas, or one at an
// end)."
std::variant<std::vector<Field>, std::string> parseFieldOption(std::string_view text);
