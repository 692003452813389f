#include "fuzz_input.h"

#include "app/command_line.h"
#include "core/version.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Action = CommandLine::Action;

// The arguments after the program's name: each NUL ends one, as in argv; bytes after the last
// NUL make one more. No bytes, no arguments.
std::vector<std::string> Arguments(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments{"larvanto"};
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\0', start);
        if (end == std::string_view::npos) {
            arguments.emplace_back(bytes.substr(start));
            break;
        }
        arguments.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

bool SameOptions(const BulkOptions& a, const BulkOptions& b) {
    return a.count == b.count && a.format == b.format && a.seed == b.seed && a.skip == b.skip &&
           a.jobs == b.jobs && a.header == b.header && a.output == b.output &&
           a.directory == b.directory;
}

bool Same(const CommandLine& a, const CommandLine& b) {
    return a.action == b.action && a.text == b.text &&
           (a.action != Action::Bulk || SameOptions(a.bulk, b.bulk));
}

const char* FormatName(OutputFormat format) {
    switch (format) {
    case OutputFormat::Csv:
        return "csv";
    case OutputFormat::Tsv:
        return "tsv";
    case OutputFormat::Json:
        return "json";
    case OutputFormat::Jsonl:
        return "jsonl";
    }
    return "?";
}

// The command line that asks for these options, each value in the --name=value form, so that a
// value that starts with a dash stays a value.
std::vector<std::string> Written(const BulkOptions& options) {
    std::vector<std::string> arguments{"larvanto", "--count=" + std::to_string(options.count),
                                       std::string("--format=") + FormatName(options.format),
                                       "--skip=" + std::to_string(options.skip)};
    if (options.seed)
        arguments.push_back("--seed=" + std::to_string(*options.seed));
    if (options.jobs)
        arguments.push_back("--jobs=" + std::to_string(*options.jobs));
    if (!options.header)
        arguments.emplace_back("--no-header");
    if (options.output)
        arguments.push_back("--output=" + *options.output);
    if (options.directory)
        arguments.push_back("--directory=" + *options.directory);
    return arguments;
}

// One line of text that a terminal shows as it is: no control character, no line break.
bool IsOneLine(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

} // namespace

// Input: the arguments, each ended by a NUL. Only the parse runs: what it decides is checked,
// never carried out.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> arguments = Arguments(data, size);
    const CommandLine parsed = parseCommandLine(arguments);
    FUZZ_CHECK(Same(parsed, parseCommandLine(arguments)));

    switch (parsed.action) {
    case Action::Window:
        FUZZ_CHECK(parsed.text.empty());
        break;
    case Action::Help:
        FUZZ_CHECK(parsed.text.starts_with("Usage: larvanto"));
        break;
    case Action::Version:
        FUZZ_CHECK(parsed.text == "larvanto " LARVANTO_VERSION "\n");
        break;
    case Action::Refuse:
        FUZZ_CHECK(!parsed.text.empty() && IsOneLine(parsed.text));
        break;
    case Action::Bulk: {
        const BulkOptions& options = parsed.bulk;
        FUZZ_CHECK(options.count >= 1 && options.count <= CountRange.most);
        FUZZ_CHECK(options.skip <= SkipRange.most);
        FUZZ_CHECK(!options.jobs || (*options.jobs >= 1 && *options.jobs <= MaxJobs));
        FUZZ_CHECK(!options.output || !options.output->empty());
        FUZZ_CHECK(!options.directory || !options.directory->empty());
        // The options, written out again, are read back as the same options: the paths keep
        // their bytes whatever they are.
        const CommandLine again = parseCommandLine(Written(options));
        FUZZ_CHECK(again.action == Action::Bulk && SameOptions(again.bulk, options));
        break;
    }
    case Action::Check:
        FUZZ_CHECK(!parsed.check.output || !parsed.check.output->empty());
        FUZZ_CHECK(!parsed.check.directory || !parsed.check.directory->empty());
        break;
    }
    return 0;
}
