#include "app/command_line.h"

#include "app/bulk_run.h"
#include "app/display.h"
#include "app/program_folder.h"
#include "app/window_module.h"
#include "core/version.h"

#include <QCommandLineParser>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <optional>

namespace {

// Latin-1 maps every byte to one character and back, so option values keep their exact bytes.
QString fromBytes(const std::string& bytes)
{
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

std::string toBytes(const QString& text)
{
    return text.toLatin1().toStdString();
}

const char* const Description =
    "Makes up a fictitious Italian person: surname, given name, birth date, sex, birthplace\n"
    "with its province, mobile number, residence address and a valid tax code.\n"
    "With no option it opens the window. With --count it writes persons in bulk, as UTF-8,\n"
    "and needs no display. Exit status: 0 done, 1 the directory or the output failed,\n"
    "2 a command line that is refused.";

struct ValueOption {
    const char* name;
    const char* valueName;
    const char* description;
};

// The options of a bulk run, all but --count meaningful only with it.
constexpr ValueOption BulkValueOptions[] = {
    {"count", "N", "Write N persons (1 to 1000000000000) and exit."},
    {"format", "format", "csv (the default), tsv, json or jsonl."},
    {"seed", "S",
     "Make the same persons on every run: S is a number from 0 to 18446744073709551615. "
     "Without it, S is drawn at random."},
    {"skip", "K", "Begin at person K (0 to 1000000000000000) of the sequence of S."},
    {"jobs", "J",
     "Make the persons on J threads (1 to 256; default: the processors the program may run "
     "on). The output does not depend on J."},
    {"output", "FILE",
     "Write to FILE in place of standard output; FILE shows the whole run or nothing."},
    {"directory", "FILE", "Take the birthplaces from FILE, not from Comuni.mdb beside the program."},
};
const char* const NoHeader = "no-header";

std::string quotedValue(const QString& value)
{
    std::string quoted(1, '\'');
    quoted += printable(toBytes(value));
    quoted += '\'';
    return quoted;
}

// Fills options from a parse that has --count; the reason when a value is refused.
std::optional<std::string> readBulkOptions(const QCommandLineParser& parser, BulkOptions& options)
{
    const auto value = [&parser](const char* name) { return parser.value(QString::fromLatin1(name)); };
    const auto isSet = [&parser](const char* name) { return parser.isSet(QString::fromLatin1(name)); };

    const auto count = parseUnsigned(toBytes(value("count")), MaxCount);
    if (!count || *count == 0)
        return "--count needs a whole number from 1 to 1000000000000, not " +
               quotedValue(value("count")) + ".";
    options.count = *count;
    if (isSet("format")) {
        const auto format = parseFormat(toBytes(value("format")));
        if (!format)
            return "--format must be csv, tsv, json or jsonl, not " + quotedValue(value("format")) +
                   ".";
        options.format = *format;
    }
    if (isSet("seed")) {
        options.seed = parseUnsigned(toBytes(value("seed")), UINT64_MAX);
        if (!options.seed)
            return "--seed needs a whole number from 0 to 18446744073709551615, not " +
                   quotedValue(value("seed")) + ".";
    }
    if (isSet("skip")) {
        const auto skip = parseUnsigned(toBytes(value("skip")), MaxSkip);
        if (!skip)
            return "--skip needs a whole number from 0 to 1000000000000000, not " +
                   quotedValue(value("skip")) + ".";
        options.skip = *skip;
    }
    if (isSet("jobs")) {
        const auto jobs = parseUnsigned(toBytes(value("jobs")), MaxJobs);
        if (!jobs || *jobs == 0)
            return "--jobs needs a whole number from 1 to 256, not " + quotedValue(value("jobs")) +
                   ".";
        options.jobs = static_cast<int>(*jobs);
    }
    options.header = !isSet(NoHeader);
    for (const char* name : {"output", "directory"}) {
        if (!isSet(name))
            continue;
        const std::string path = toBytes(value(name));
        if (path.empty())
            return std::string("--") + name + " needs a file name.";
        (std::string_view(name) == "output" ? options.output : options.directory) = path;
    }
    return std::nullopt;
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(Description));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Show the version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    for (const ValueOption& option : BulkValueOptions) {
        const QString name = QString::fromLatin1(option.name);
        parser.addOption(QCommandLineOption(name, QString::fromLatin1(option.description),
                                            QString::fromLatin1(option.valueName)));
        if (name == u"skip")
            parser.addOption(QCommandLineOption(QString::fromLatin1(NoHeader),
                                                QStringLiteral("Leave out the header line of csv and tsv.")));
    }

    QStringList list;
    for (const std::string& argument : arguments)
        list << fromBytes(argument);
    if (list.isEmpty())
        list << QStringLiteral("larvanto");

    CommandLine result;
    if (!parser.parse(list)) {
        result.action = CommandLine::Action::Refuse;
        result.text = toBytes(parser.errorText());
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.action = CommandLine::Action::Refuse;
        result.text = "Unexpected argument '" + toBytes(parser.positionalArguments().first()) + "'.";
        return result;
    }
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::Help;
        result.text = toBytes(parser.helpText().replace(QStringLiteral("<executable_name>"),
                                                        QStringLiteral("larvanto")));
        return result;
    }
    if (parser.isSet(version)) {
        result.action = CommandLine::Action::Version;
        result.text = "larvanto " LARVANTO_VERSION "\n";
        return result;
    }

    const QStringList given = parser.optionNames();
    for (const QString& name : given) {
        if (given.count(name) > 1) {
            result.action = CommandLine::Action::Refuse;
            result.text = "--" + toBytes(name) + " is given more than once.";
            return result;
        }
    }
    if (given.isEmpty())
        return result;
    if (!parser.isSet(QStringLiteral("count"))) {
        result.action = CommandLine::Action::Refuse;
        result.text = "--" + toBytes(given.first()) + " needs --count.";
        return result;
    }
    if (auto refused = readBulkOptions(parser, result.bulk)) {
        result.action = CommandLine::Action::Refuse;
        result.text = *refused;
        return result;
    }
    result.action = CommandLine::Action::Bulk;
    return result;
}

int runCommandLine(int argc, char** argv)
{
    const CommandLine command = parseCommandLine(std::vector<std::string>(argv, argv + argc));
    switch (command.action) {
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
        std::fputs(command.text.c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLine::Action::Refuse:
        std::fprintf(stderr, "larvanto: %s Try 'larvanto --help'.\n", command.text.c_str());
        return 2;
    case CommandLine::Action::Bulk:
        return runBulk(command.bulk, programFolder());
    case CommandLine::Action::Window:
        break;
    }
    if (const auto missing = missingDisplay()) {
        std::fprintf(stderr, "%s\n", missing->c_str());
        return 1;
    }
    return runWindow(argc, argv, programFolder());
}
