#include "app/option_parser.h"

#include "app/bulk_options.h"

#include <algorithm>

namespace {

constexpr std::size_t HelpWidth = 79;

const OptionSpec* find(const std::vector<OptionSpec>& specs, std::string_view name) {
    for (const OptionSpec& spec : specs) {
        if (std::find(spec.names.begin(), spec.names.end(), name) != spec.names.end())
            return &spec;
    }
    return nullptr;
}

std::string quoted(std::string_view text) {
    std::string out(1, '\'');
    out += printable(text);
    out += '\'';
    return out;
}

std::string optionTitle(const OptionSpec& spec) {
    std::string title;
    for (const std::string_view name : spec.names) {
        if (!title.empty())
            title += ", ";
        title += name.size() == 1 ? "-" : "--";
        title += name;
    }
    if (!spec.valueName.empty()) {
        title += " <";
        title += spec.valueName;
        title += '>';
    }
    return title;
}

} // namespace

std::variant<ParsedOptions, std::string> parseOptions(const std::vector<std::string>& arguments,
                                                      const std::vector<OptionSpec>& specs) {
    ParsedOptions parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            parsed.positional.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t dashes = argument[1] == '-' ? 2 : 1;
        const std::size_t equals = argument.find('=');
        const std::string typed = argument.substr(0, equals);
        const std::string_view name = std::string_view(typed).substr(dashes);
        const OptionSpec* spec = find(specs, name);
        if (!spec)
            return "Unknown option " + quoted(name) + ".";
        GivenOption option{std::string(spec->names.front()), {}};
        if (spec->valueName.empty()) {
            if (equals != std::string::npos)
                return "Unexpected value after " + quoted(typed) + ".";
        } else if (equals != std::string::npos) {
            option.value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            option.value = arguments[++i];
        } else {
            return "Missing value after " + quoted(typed) + ".";
        }
        parsed.given.push_back(std::move(option));
    }
    return parsed;
}

std::string optionsHelp(std::string_view usage, std::string_view description,
                        const std::vector<OptionSpec>& specs) {
    std::size_t titleWidth = 0;
    for (const OptionSpec& spec : specs)
        titleWidth = std::max(titleWidth, optionTitle(spec).size());
    const std::size_t indent = 2 + titleWidth + 2;

    std::string help = "Usage: ";
    help += usage;
    help += '\n';
    help += description;
    help += "\n\nOptions:\n";
    for (const OptionSpec& spec : specs) {
        std::string line = "  " + optionTitle(spec);
        line.resize(indent, ' ');
        std::size_t column = indent;
        std::string_view words = spec.description;
        bool first = true;
        while (!words.empty()) {
            const std::size_t end = words.find(' ');
            const std::string_view word = words.substr(0, end);
            words = end == std::string_view::npos ? std::string_view() : words.substr(end + 1);
            if (!first && column + 1 + word.size() > HelpWidth) {
                line += '\n';
                line.append(indent, ' ');
                column = indent;
                first = true;
            }
            if (!first) {
                line += ' ';
                ++column;
            }
            line += word;
            column += word.size();
            first = false;
        }
        help += line;
        help += '\n';
    }
    return help;
}
