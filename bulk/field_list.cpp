#include "bulk/field_list.h"

#include "core/printable.h"

std::variant<std::vector<Field>, std::string> parseFieldOption(std::string_view text) {
    auto parsed = parseFieldList(text);
    if (auto* fields = std::get_if<std::vector<Field>>(&parsed))
        return std::move(*fields);
    const FieldListError& error = std::get<FieldListError>(parsed);
    switch (error.kind) {
    case FieldListError::Empty:
        return std::string("--fields: an empty field name (two commas, or one at an end).");
    case FieldListError::Unknown:
        return "--fields: unknown field '" + printable(error.name) + "' (see 'larvanto --help').";
    case FieldListError::Twice:
        break;
    }
    return "--fields: '" + error.name + "' is given twice.";
}
