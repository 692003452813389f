#include "app/command_line.h"

#include "app/display.h"
#include "app/program_folder.h"
#include "app/window_module.h"
#include "core/version.h"

#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>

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
    "With no option it opens the window.";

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
    case CommandLine::Action::Window:
        break;
    }
    if (const auto missing = missingDisplay()) {
        std::fprintf(stderr, "%s\n", missing->c_str());
        return 1;
    }
    return runWindow(argc, argv, programFolder());
}
