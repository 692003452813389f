#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Long options over raw bytes, as GNU tools take them: "--name value", "--name=value", a single
// dash as well as two ("-name"), "--" ending the options. Nothing is decoded, so a value keeps the
// exact bytes it was typed with.
struct OptionSpec {
    std::vector<std::string_view> names; // the first is the one reported; "h" stands for -h
    std::string_view valueName;          // empty for an option without a value
    std::string_view description;
};

struct GivenOption {
    std::string name; // the spec's first name
    std::string value;
};

struct ParsedOptions {
    std::vector<GivenOption> given; // in the order given, repeats included
    std::vector<std::string> positional;
};

// The error is one line: "Unknown option 'x'.", "Missing value after '--x'.", "Unexpected value
// after '--x'.".
std::variant<ParsedOptions, std::string> parseOptions(const std::vector<std::string>& arguments,
                                                      const std::vector<OptionSpec>& specs);

// "Usage: ... Options:" with each option's description wrapped beside it.
std::string optionsHelp(std::string_view usage, std::string_view description,
                        const std::vector<OptionSpec>& specs);
