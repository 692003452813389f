#include "bulk/field_list.h"

#include "core/printable.h"

#include <algorithm>

std::variant<std::vector<Field>, std::string> parseFieldList(std::string_view text) {
    std::vector<Field> fields;
    if (text == "all") {
        for (std::size_t i = 0; i < FieldNames.size(); ++i)
            fields.push_back(static_cast<Field>(i));
        return fields;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string_view name = text.substr(start, comma - start);
        if (name.empty())
            return std::string("--fields: an empty field name (two commas, or one at an end).");
        const auto found = std::find(FieldNames.begin(), FieldNames.end(), name);
        if (found == FieldNames.end())
            return "--fields: unknown field '" + printable(std::string(name)) +
                   "' (see 'larvanto --help').";
        const auto field = static_cast<Field>(found - FieldNames.begin());
        if (std::find(fields.begin(), fields.end(), field) != fields.end())
            return "--fields: '" + std::string(name) + "' is given twice.";
        fields.push_back(field);
        if (comma == std::string_view::npos)
            return fields;
        start = comma + 1;
    }
}
