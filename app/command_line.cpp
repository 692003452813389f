#include "app/command_line.h"

#include "app/display.h"
#include "app/program_folder.h"
#include "app/window_module.h"
#include "bulk/bulk_run.h"
#include "core/version.h"
#include "generator/identity.h"
#include "generator/italy_settings.h"
#include "generator/italy_shares.h"
#include "generator/run_day.h"

#include <QCommandLineParser>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <variant>

namespace {

const char* const Description =
    "Makes up a fictitious Italian person: surname, given name, birth date, sex, birthplace\n"
    "with its province, mobile number, residence address and a valid tax code.\n"
    "With no option it opens the window. With --count it writes persons in bulk, as UTF-8,\n"
    "and needs no display. Exit status: 0 done; 1 no display for the window, or the\n"
    "directory or the output failed; 2 a command line that is refused.\n"
    "With --check it reads tax codes back: exit status 0 when every one is valid, 1 when\n"
    "one is not.";

struct OptionEntry {
    QStringList names; // the last is the one reported
    const char* valueName;
    std::string description;
};

const std::vector<OptionEntry>& optionTable() {
    static const std::vector<OptionEntry> table = {
        {{"h", "help"}, nullptr, "Show this help and exit."},
        {{"version"}, nullptr, "Show the version and exit."},
        {{"count"}, "N", "Write N persons (" + rangeText(CountRange) + ") and exit."},
        {{"format"}, "format", "csv (the default), tsv, json or jsonl."},
        {{"seed"},
         "S",
         "Make the same persons on every run: S is a number from " + rangeText(SeedRange) +
             ". Without it, S is drawn at random."},
        {{"skip"}, "K", "Begin at person K (" + rangeText(SkipRange) + ") of the sequence of S."},
        {{"no-header"}, nullptr, "Leave out the header line of csv and tsv."},
        {{"unique"},
         nullptr,
         "No tax code twice in the run: a code given already becomes its first omocode not yet "
         "given. Takes 10 bytes of memory a person."},
        {{"jobs"},
         "J",
         "Make the persons on J threads (" + rangeText(JobsRange) +
             "; default: the processors the program may run on). The output does not depend on J."},
        {{"output"},
         "FILE",
         "Write to FILE in place of standard output; FILE shows the whole run or nothing."},
        {{"directory"},
         "FILE",
         "Take the birthplaces from FILE, not from Comuni.mdb beside the program."},
        {{"fields"},
         "LIST",
         "Write these columns, in this order: names separated by commas, or all. Besides the "
         "default columns (surname, given_name, birth_date, sex, birthplace, province, "
         "cadastral_code, mobile, address, tax_code): street, house_number, postcode, "
         "residence_municipality, residence_province, residence_region, residence_istat_code, "
         "email, pec, iban, vat_number, id_card_number, id_card_issued, id_card_expires, "
         "passport_number, passport_issued, passport_expires (empty where a person has none)."},
        {{"population"},
         "P",
         "window (the default): the window's persons; italy: Italy's residents of today, "
         "born in any municipality of their time or abroad, with the names of their "
         "generation."},
        {{"sex"}, "M|F", "With --population italy: men only or women only (default: both)."},
        {{"born"},
         "FROM-TO",
         "With --population italy: birth years, 1900 to this year (default: all of today's "
         "residents)."},
        {{"age"},
         "MIN-MAX",
         "With --population italy: ages on today's date, 0 to " + std::to_string(OldestAge) +
             " (default: all of today's residents)."},
        {{"abroad"},
         "PERCENT",
         "With --population italy: the share born abroad, 0 to 100, at every age (default: "
         "Italy's at each age)."},
        {{"defects"},
         "PERCENT",
         "With --count: PERCENT of the rows (0 to 100, at most four decimals) carry one defect "
         "each in their tax code, named in a last field defect by the word of --check's "
         "reasons."},
        {{"today"},
         "DATE",
         "Take DATE (YYYY-MM-DD) for today in place of the local date: the last birth day of "
         "--population italy, the day ages are counted to and documents are valid on, and with "
         "--check the day births are judged against. With --count it is from " +
             runDayRange() + "; a seeded run with --today writes the same bytes on any day."},
        {{"check"},
         nullptr,
         "Check the tax codes given after the options, or one a line on standard input, and "
         "write a record for each (tsv unless --format says otherwise); --format, --no-header, "
         "--output, --directory, --today and --strict go with it."},
        {{"strict"},
         nullptr,
         "With --check: a code that is valid but irregular (any note) is not valid; its first "
         "note is its reason."},
    };
    return table;
}

// Latin-1 maps every byte to one character and back, so option values keep their exact bytes.
QString fromBytes(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

std::string toBytes(const QString& text) {
    return text.toLatin1().toStdString();
}

// An option as the command line gave it: its reported name and its value.
struct GivenOption {
    std::string name;
    std::string value;
};

struct ParsedOptions {
    std::vector<GivenOption> given; // in the order given, repeats included
    std::vector<std::string> positional;
};

// QCommandLineParser over the arguments' bytes; its error text when it refuses them.
std::variant<ParsedOptions, std::string> parseOptions(const std::vector<std::string>& arguments,
                                                      QString* help) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(Description));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionEntry& entry : optionTable()) {
        QCommandLineOption option(entry.names, QString::fromStdString(entry.description));
        if (entry.valueName)
            option.setValueName(QString::fromLatin1(entry.valueName));
        parser.addOption(option);
    }
    QStringList list{QStringLiteral("larvanto")};
    for (const std::string& argument : arguments)
        list << fromBytes(argument);
    if (!parser.parse(list)) {
        // Qt's sentence in the style of the program's own: "unknown option 'x'."
        QString error = parser.errorText();
        if (!error.isEmpty())
            error[0] = error[0].toLower();
        return toBytes(error);
    }
    // Laid out only for a run that shows it.
    if (help && parser.isSet(QStringLiteral("help")))
        *help = parser.helpText().replace(QStringLiteral("<executable_name>"),
                                          QStringLiteral("larvanto"));

    ParsedOptions parsed;
    // Each name as often as it was given, in order. A name given twice is refused later, so its
    // one value serves.
    for (const QString& typed : parser.optionNames()) {
        const auto entry =
            std::find_if(optionTable().begin(), optionTable().end(),
                         [&](const OptionEntry& e) { return e.names.contains(typed); });
        const QString name = entry->names.last();
        GivenOption option{toBytes(name), {}};
        if (entry->valueName)
            option.value = toBytes(parser.value(name));
        parsed.given.push_back(std::move(option));
    }
    for (const QString& argument : parser.positionalArguments())
        parsed.positional.push_back(toBytes(argument));
    return parsed;
}

std::string quotedValue(std::string_view value) {
    std::string quoted(1, '\'');
    quoted += printable(value);
    quoted += '\'';
    return quoted;
}

const GivenOption* given(const ParsedOptions& parsed, std::string_view name) {
    for (const GivenOption& option : parsed.given) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

// Why the option's value is refused, when it is not a whole number within range.
std::string outOfRange(const GivenOption& option, NumberRange range) {
    return "--" + option.name + " needs a whole number from " + rangeText(range) + ", not " +
           quotedValue(option.value) + ".";
}

std::optional<std::string> readFormat(const ParsedOptions& parsed, OutputFormat& format) {
    if (const GivenOption* given = ::given(parsed, "format")) {
        const auto parsedFormat = parseFormat(given->value);
        if (!parsedFormat)
            return "--format must be csv, tsv, json or jsonl, not " + quotedValue(given->value) +
                   ".";
        format = *parsedFormat;
    }
    return std::nullopt;
}

std::optional<std::string> readPaths(const ParsedOptions& parsed,
                                     std::optional<std::string>& output,
                                     std::optional<std::string>& directory) {
    for (const char* name : {"output", "directory"}) {
        const GivenOption* path = given(parsed, name);
        if (!path)
            continue;
        if (path->value.empty())
            return std::string("--") + name + " needs a file name.";
        (std::string_view(name) == "output" ? output : directory) = path->value;
    }
    return std::nullopt;
}

// The refusal of an option given with neither --count nor --check: it names every option the
// one given goes with.
std::string withoutItsMode(const std::string& name) {
    for (const char* shared : {"format", "no-header", "output", "directory", "today"}) {
        if (name == shared)
            return "--" + name + " needs --count or --check.";
    }
    if (name == "strict")
        return "--strict needs --check.";
    for (const char* italyOnly : {"sex", "born", "age", "abroad"}) {
        if (name == italyOnly)
            return "--" + name + " needs --count and --population italy.";
    }
    return "--" + name + " needs --count.";
}

// Fills options from a parse that has --check; the reason when an option does not go with it.
std::optional<std::string> readCheckOptions(const ParsedOptions& parsed, CheckOptions& options) {
    for (const GivenOption& option : parsed.given) {
        for (const char* other : {"count", "seed", "skip", "jobs", "unique", "fields", "population",
                                  "sex", "born", "age", "abroad", "defects"}) {
            if (option.name == other)
                return "--" + option.name + " does not go with --check.";
        }
    }
    if (auto refused = readFormat(parsed, options.format))
        return refused;
    options.header = !given(parsed, "no-header");
    if (const GivenOption* today = given(parsed, "today")) {
        options.today = ReadIsoDate(today->value);
        if (!options.today)
            return "--today needs a date YYYY-MM-DD, not " + quotedValue(today->value) + ".";
    }
    options.strict = given(parsed, "strict") != nullptr;
    options.codes = parsed.positional;
    return readPaths(parsed, options.output, options.directory);
}

// --unique keeps the tax codes unique through their column, and the numbers of the identity unique
// by their spans: a run longer than a span of a column it writes could repeat its numbers.
std::optional<std::string> uniqueRefusal(const BulkOptions& options) {
    if (!options.unique)
        return std::nullopt;
    const std::vector<Field>& fields = *options.fields;
    const auto has = [&fields](Field field) {
        return std::find(fields.begin(), fields.end(), field) != fields.end();
    };
    if (!has(Field::TaxCode))
        return std::string("--unique needs the field tax_code among --fields.");
    const struct {
        Field field;
        std::uint64_t span;
    } spans[] = {{Field::Iban, AccountSpan},
                 {Field::VatNumber, VatSpan},
                 {Field::IdCardNumber, IdCardSpan},
                 {Field::PassportNumber, PassportSpan}};
    for (const auto& [field, span] : spans) {
        if (has(field) && options.count > span)
            return "--unique with the field " + std::string(fieldName(field)) + " makes at most " +
                   std::to_string(span) + " persons, not " + std::to_string(options.count) + ".";
    }
    return std::nullopt;
}

// Fills options from a parse that has --count; the reason when a value is refused.
std::optional<std::string> readBulkOptions(const ParsedOptions& parsed, BulkOptions& options) {
    const GivenOption& count = *given(parsed, "count");
    const auto countValue = parseInRange(count.value, CountRange);
    if (!countValue)
        return outOfRange(count, CountRange);
    options.count = *countValue;
    if (auto refused = readFormat(parsed, options.format))
        return refused;
    if (const GivenOption* seed = given(parsed, "seed")) {
        options.seed = parseInRange(seed->value, SeedRange);
        if (!options.seed)
            return outOfRange(*seed, SeedRange);
    }
    if (const GivenOption* skip = given(parsed, "skip")) {
        const auto value = parseInRange(skip->value, SkipRange);
        if (!value)
            return outOfRange(*skip, SkipRange);
        options.skip = *value;
    }
    if (const GivenOption* jobs = given(parsed, "jobs")) {
        const auto value = parseInRange(jobs->value, JobsRange);
        if (!value)
            return outOfRange(*jobs, JobsRange);
        options.jobs = static_cast<int>(*value);
    }
    options.header = !given(parsed, "no-header");
    if (const GivenOption* today = given(parsed, "today")) {
        options.today = readRunDay(today->value);
        if (!options.today)
            return "--today needs a date YYYY-MM-DD from " + runDayRange() + ", not " +
                   quotedValue(today->value) + ".";
    }
    if (const GivenOption* population = given(parsed, "population")) {
        const auto value = parsePopulation(population->value);
        if (!value)
            return "--population must be window or italy, not " + quotedValue(population->value) +
                   ".";
        options.population = *value;
    }
    for (const char* name : {"sex", "born", "age", "abroad"}) {
        if (given(parsed, name) && options.population != Population::Italy)
            return std::string("--") + name + " needs --population italy.";
    }
    if (const GivenOption* sex = given(parsed, "sex")) {
        if (sex->value != "M" && sex->value != "F")
            return "--sex must be M or F, not " + quotedValue(sex->value) + ".";
        options.sex = sex->value[0];
    }
    if (const GivenOption* born = given(parsed, "born")) {
        const int thisYear = options.today.value_or(localToday()).year;
        const auto range = parseYearRange(born->value, thisYear);
        if (!range)
            return "--born needs two years FROM-TO from 1900 to " + std::to_string(thisYear) +
                   ", FROM not after TO, not " + quotedValue(born->value) + ".";
        options.born = range;
    }
    if (const GivenOption* age = given(parsed, "age")) {
        options.age = parseAgeRange(age->value);
        if (!options.age)
            return "--age needs two ages MIN-MAX from 0 to " + std::to_string(OldestAge) +
                   ", MIN not above MAX, not " + quotedValue(age->value) + ".";
    }
    if (const GivenOption* abroad = given(parsed, "abroad")) {
        options.abroad = parsePercent(abroad->value);
        if (!options.abroad)
            return "--abroad needs a percentage from 0 to 100 (at most four decimals), not " +
                   quotedValue(abroad->value) + ".";
    }
    if (const GivenOption* defects = given(parsed, "defects")) {
        options.defects = parsePercent(defects->value);
        if (!options.defects)
            return "--defects needs a percentage from 0 to 100 (at most four decimals), not " +
                   quotedValue(defects->value) + ".";
    }
    options.unique = given(parsed, "unique") != nullptr;
    if (const GivenOption* fields = given(parsed, "fields")) {
        auto list = parseFieldOption(fields->value);
        if (const auto* refused = std::get_if<std::string>(&list))
            return *refused;
        options.fields = std::move(std::get<std::vector<Field>>(list));
        if (auto refused = uniqueRefusal(options))
            return refused;
    }
    // A defect is written into the tax code of the usual columns.
    if (options.defects && options.fields)
        return std::string("--defects does not go with --fields.");
    return readPaths(parsed, options.output, options.directory);
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine result;
    const std::vector<std::string> options(arguments.begin() + (arguments.empty() ? 0 : 1),
                                           arguments.end());
    QString help;
    auto outcome = parseOptions(options, &help);
    if (const auto* error = std::get_if<std::string>(&outcome)) {
        result.action = CommandLine::Action::Refuse;
        result.text = printable(*error);
        return result;
    }
    const ParsedOptions& parsed = std::get<ParsedOptions>(outcome);
    const bool check = given(parsed, "check") != nullptr;
    if (!parsed.positional.empty() && !check) {
        result.action = CommandLine::Action::Refuse;
        result.text = "unexpected argument " + quotedValue(parsed.positional.front()) +
                      ": arguments are tax codes, and need --check.";
        return result;
    }
    if (given(parsed, "help")) {
        result.action = CommandLine::Action::Help;
        result.text = toBytes(help);
        return result;
    }
    if (given(parsed, "version")) {
        result.action = CommandLine::Action::Version;
        result.text = "larvanto " LARVANTO_VERSION "\n";
        return result;
    }

    for (const GivenOption& option : parsed.given) {
        if (&option != given(parsed, option.name)) {
            result.action = CommandLine::Action::Refuse;
            result.text = "--" + option.name + " is given more than once.";
            return result;
        }
    }
    if (parsed.given.empty())
        return result;
    if (check) {
        if (auto refused = readCheckOptions(parsed, result.check)) {
            result.action = CommandLine::Action::Refuse;
            result.text = *refused;
            return result;
        }
        result.action = CommandLine::Action::Check;
        return result;
    }
    if (!given(parsed, "count")) {
        result.action = CommandLine::Action::Refuse;
        result.text = withoutItsMode(parsed.given.front().name);
        return result;
    }
    if (given(parsed, "strict")) {
        result.action = CommandLine::Action::Refuse;
        result.text = "--strict needs --check.";
        return result;
    }
    if (auto refused = readBulkOptions(parsed, result.bulk)) {
        result.action = CommandLine::Action::Refuse;
        result.text = *refused;
        return result;
    }
    result.action = CommandLine::Action::Bulk;
    return result;
}

int runCommandLine(int argc, char** argv) {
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
    case CommandLine::Action::Check:
        return runCheck(command.check, programFolder());
    case CommandLine::Action::Window:
        break;
    }
    // Where no display could be there, nothing is loaded. Else the X server, where one is asked,
    // is probed while the window module loads and reads the directory, and its verdict comes
    // first.
    std::optional<std::string> asked;
    if (const auto missing = missingDisplay([&asked](const std::string& display) {
            asked = display;
            return true;
        })) {
        std::fprintf(stderr, "%s\n", missing->c_str());
        return 1;
    }
    std::optional<XServerProbeUnderway> probe;
    if (asked)
        probe.emplace(*asked);
    const auto goAhead = [](void* context) {
        auto* underway = static_cast<std::optional<XServerProbeUnderway>*>(context);
        const auto missing = missingDisplay([underway](const std::string& display) {
            return *underway ? (*underway)->answers(display) : xServerAnswers(display);
        });
        if (missing)
            std::fprintf(stderr, "%s\n", missing->c_str());
        return !missing;
    };
    const std::string folder = programFolder();
    const auto window = loadWindow(folder);
    if (const auto* error = std::get_if<std::string>(&window)) {
        if (!goAhead(&probe))
            return 1;
        std::fprintf(stderr, "%s\n", error->c_str());
        return 1;
    }
    return std::get<WindowEntry>(window)(argc, argv, folder.c_str(), goAhead, &probe);
}
