#include "app/command_line.h"
#include "app/display.h"
#include "core/version.h"
#include "generator/run_day.h"

#include <QTest>

#include <cstdlib>

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void actions_data();
    void actions();
    void bulkOptions_data();
    void bulkOptions();
    void bulkRefusals_data();
    void bulkRefusals();
    void defectsOption_data();
    void defectsOption();
    void populationOptions_data();
    void populationOptions();
    void checkOptions_data();
    void checkOptions();
    void printableText_data();
    void printableText();
    void display_data();
    void display();
};

using Action = CommandLine::Action;

void TestCommandLine::actions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("textStart");

    QTest::newRow("no option") << QStringList{} << int(Action::Window) << "";
    QTest::newRow("--help") << QStringList{"--help"} << int(Action::Help) << "Usage: larvanto";
    QTest::newRow("-h") << QStringList{"-h"} << int(Action::Help) << "Usage: larvanto";
    QTest::newRow("--version") << QStringList{"--version"} << int(Action::Version)
                               << "larvanto " LARVANTO_VERSION "\n";
    QTest::newRow("--bogus") << QStringList{"--bogus"} << int(Action::Refuse)
                             << "unknown option 'bogus'.";
    QTest::newRow("-bogus") << QStringList{"-bogus"} << int(Action::Refuse)
                            << "unknown option 'bogus'.";
    QTest::newRow("a word")
        << QStringList{"word"} << int(Action::Refuse)
        << "unexpected argument 'word': arguments are tax codes, and need --check.";
    QTest::newRow("--version=1") << QStringList{"--version=1"} << int(Action::Refuse)
                                 << "unexpected value after '--version'.";
    QTest::newRow("-- ends the options")
        << QStringList{"--", "--count", "5"} << int(Action::Refuse)
        << "unexpected argument '--count': arguments are tax codes, and need --check.";
    QTest::newRow("a value may start with a dash")
        << QStringList{"--count", "5", "--output", "-x.csv"} << int(Action::Bulk) << "";
}

void TestCommandLine::actions() {
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, textStart);

    std::vector<std::string> argv{"larvanto"};
    for (const QString& argument : arguments)
        argv.push_back(argument.toStdString());
    const CommandLine parsed = parseCommandLine(argv);
    QCOMPARE(int(parsed.action), action);
    QVERIFY2(parsed.text.starts_with(textStart.toStdString()), parsed.text.c_str());
    if (parsed.action == Action::Refuse)
        QVERIFY2(parsed.text.find('\n') == std::string::npos, "a refusal is one line");
}

void TestCommandLine::bulkOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    // count format seed skip jobs header output directory unique
    QTest::addColumn<QString>("expected");

    QTest::newRow("--count alone") << QStringList{"--count", "5"} << "5 csv - 0 - header - - -";
    QTest::newRow("every option")
        << QStringList{"--count",   "1000000000000",    "--format",
                       "jsonl",     "--seed",           "18446744073709551615",
                       "--skip",    "1000000000000000", "--jobs",
                       "256",       "--no-header",      "--output",
                       "out.jsonl", "--directory",      "d.mdb",
                       "--unique"}
        << "1000000000000 jsonl 18446744073709551615 1000000000000000 256 no-header out.jsonl "
           "d.mdb unique";
    QTest::newRow("= forms and zeros")
        << QStringList{"--count=007", "--format=tsv", "--seed=0", "--skip=0", "--jobs=1"}
        << "7 tsv 0 0 1 header - - -";
    QTest::newRow("json") << QStringList{"--format", "json", "--count", "1"}
                          << "1 json - 0 - header - - -";
    QTest::newRow("single dashes")
        << QStringList{"-count", "5", "-jobs", "2", "-no-header"} << "5 csv - 0 2 no-header - - -";
}

void TestCommandLine::bulkOptions() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    std::vector<std::string> argv{"larvanto"};
    for (const QString& argument : arguments)
        argv.push_back(argument.toStdString());
    const CommandLine parsed = parseCommandLine(argv);
    QCOMPARE(int(parsed.action), int(Action::Bulk));
    const BulkOptions& o = parsed.bulk;
    const char* formats[] = {"csv", "tsv", "json", "jsonl"};
    const auto number = [](const auto& value) {
        return value ? QString::number(*value) : QStringLiteral("-");
    };
    const QString got = QStringList{QString::number(o.count),
                                    formats[int(o.format)],
                                    number(o.seed),
                                    QString::number(o.skip),
                                    number(o.jobs),
                                    o.header ? "header" : "no-header",
                                    o.output ? QString::fromStdString(*o.output) : "-",
                                    o.directory ? QString::fromStdString(*o.directory) : "-",
                                    o.unique ? "unique" : "-"}
                            .join(' ');
    QCOMPARE(got, expected);
}

void TestCommandLine::bulkRefusals_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");

    QTest::newRow("--count 0") << QStringList{"--count", "0"}
                               << "--count needs a whole number from 1 to 1000000000000, not '0'.";
    QTest::newRow("--jobs 257") << QStringList{"--count", "5", "--jobs", "257"}
                                << "--jobs needs a whole number from 1 to 256, not '257'.";
    QTest::newRow("--skip past 10^15")
        << QStringList{"--count", "5", "--skip", "1000000000000001"}
        << "--skip needs a whole number from 0 to 1000000000000000, not '1000000000000001'.";
    QTest::newRow("--format") << QStringList{"--count", "5", "--format", "xml"}
                              << "--format must be csv, tsv, json or jsonl, not 'xml'.";
    QTest::newRow("--skip without --count")
        << QStringList{"--skip", "5"} << "--skip needs --count.";
    // Given with neither mode, an option names every one it goes with.
    QTest::newRow("--no-header without --count")
        << QStringList{"--no-header"} << "--no-header needs --count or --check.";
    QTest::newRow("--format without --count")
        << QStringList{"--format", "json"} << "--format needs --count or --check.";
    QTest::newRow("--output without --count")
        << QStringList{"--output", "o.csv"} << "--output needs --count or --check.";
    QTest::newRow("--directory without --count")
        << QStringList{"--directory", "d.mdb"} << "--directory needs --count or --check.";
    QTest::newRow("--population without --count")
        << QStringList{"--population", "italy"} << "--population needs --count.";
    QTest::newRow("--fields without --count")
        << QStringList{"--fields", "iban"} << "--fields needs --count.";
    QTest::newRow("--fields with --check")
        << QStringList{"--check", "--fields", "iban"} << "--fields does not go with --check.";
    QTest::newRow("--fields, an unknown name")
        << QStringList{"--count", "5", "--fields", "iban,emial"}
        << "--fields: unknown field 'emial' (see 'larvanto --help').";
    QTest::newRow("--fields, a name twice")
        << QStringList{"--count", "5", "--fields", "pec,iban,pec"}
        << "--fields: 'pec' is given twice.";
    QTest::newRow("--fields, an empty name")
        << QStringList{"--count", "5", "--fields", ",iban"}
        << "--fields: an empty field name (two commas, or one at an end).";
    QTest::newRow("--unique --fields without the tax code")
        << QStringList{"--count", "5", "--unique", "--fields", "iban"}
        << "--unique needs the field tax_code among --fields.";
    QTest::newRow("--unique past the VAT numbers' span")
        << QStringList{"--count", "10000000", "--unique", "--fields", "tax_code,vat_number"}
        << "--unique with the field vat_number makes at most 9999999 persons, not 10000000.";
    QTest::newRow("--unique without --count")
        << QStringList{"--unique"} << "--unique needs --count.";
    QTest::newRow("--strict alone") << QStringList{"--strict"} << "--strict needs --check.";
    QTest::newRow("--strict with --count")
        << QStringList{"--count", "5", "--strict"} << "--strict needs --check.";
    QTest::newRow("twice") << QStringList{"--count", "5", "--seed", "1", "--seed", "2"}
                           << "--seed is given more than once.";
    QTest::newRow("empty file name")
        << QStringList{"--count", "5", "--output", ""} << "--output needs a file name.";
    const QString year = QString::number(localToday().year);
    const QString bornReason =
        "--born needs two years FROM-TO from 1900 to " + year + ", FROM not after TO, not '%1'.";
    const QString abroadReason =
        "--abroad needs a percentage from 0 to 100 (at most four decimals), not '%1'.";
    QTest::newRow("--population") << QStringList{"--count", "5", "--population", "Italy"}
                                  << "--population must be window or italy, not 'Italy'.";
    const std::pair<const char*, const char*> italyOnly[] = {
        {"--sex", "F"}, {"--born", "1950-1960"}, {"--age", "18-64"}, {"--abroad", "5"}};
    for (const auto& [option, value] : italyOnly) {
        QTest::addRow("%s without --population italy", option)
            << QStringList{"--count", "5", option, value}
            << QString(option) + " needs --population italy.";
        QTest::addRow("%s with --population window", option)
            << QStringList{"--count", "5", "--population", "window", option, value}
            << QString(option) + " needs --population italy.";
    }
    QTest::newRow("--sex without --count")
        << QStringList{"--sex", "F"} << "--sex needs --count and --population italy.";
    QTest::newRow("--born without --count")
        << QStringList{"--born", "1950-1960"} << "--born needs --count and --population italy.";
    QTest::newRow("--age without --count")
        << QStringList{"--age", "18-64"} << "--age needs --count and --population italy.";
    QTest::newRow("--today without --count")
        << QStringList{"--today", "2030-01-01"} << "--today needs --count or --check.";
    // Before 2001 the window's persons would be born after today; a real date in any case.
    for (const char* today :
         {"2000-12-31", "2200-01-01", "2027-02-29", "2027-1-4", "04/01/2027", " 2027-01-04", ""})
        QTest::addRow("--today '%s'", today)
            << QStringList{"--count", "5", "--today", today}
            << QString("--today needs a date YYYY-MM-DD from 2001-01-01 to 2199-12-31, not '%1'.")
                   .arg(today);
    QTest::newRow("--born past the year of --today")
        << QStringList{"--count", "5",          "--population", "italy",
                       "--today", "2030-06-01", "--born",       "1990-2031"}
        << "--born needs two years FROM-TO from 1900 to 2030, FROM not after TO, not "
           "'1990-2031'.";
    for (const char* sex : {"f", "X", "", "MF"})
        QTest::addRow("--sex '%s'", sex)
            << QStringList{"--count", "5", "--population", "italy", "--sex", sex}
            << QString("--sex must be M or F, not '%1'.").arg(sex);
    const QString nextYear = QString::number(localToday().year + 1);
    for (const QString& born : {QString("1899-1950"), "1950-" + nextYear, QString("1960-1950"),
                                QString("1950"), QString("1950-60"), QString("1950 - 1960"),
                                QString("1950-1960-1970"), QString("-1950-1960"), QString("")})
        QTest::addRow("--born '%s'", qPrintable(born))
            << QStringList{"--count", "5", "--population", "italy", "--born", born}
            << bornReason.arg(born);
    for (const char* age :
         {"18", "64-18", "0-151", "-1-5", "18-", "-18", "a-b", "18 - 64", "0018-64", ""})
        QTest::addRow("--age '%s'", age)
            << QStringList{"--count", "5", "--population", "italy", "--age", age}
            << QString("--age needs two ages MIN-MAX from 0 to 150, MIN not above MAX, not "
                       "'%1'.")
                   .arg(age);
    for (const char* abroad : {"-1", "101", "100.00001", "7,6", "ten", ""})
        QTest::addRow("--abroad '%s'", abroad)
            << QStringList{"--count", "5", "--population", "italy", "--abroad", abroad}
            << abroadReason.arg(abroad);
    for (const char* share : {"-1", "101", "10.00001", "10%", "1e1", ""})
        QTest::addRow("--defects '%s'", share)
            << QStringList{"--count", "5", "--defects", share}
            << QString("--defects needs a percentage from 0 to 100 (at most four decimals), not "
                       "'%1'.")
                   .arg(share);
    QTest::newRow("--defects without --count")
        << QStringList{"--defects", "10"} << "--defects needs --count.";
    QTest::newRow("--defects with --fields")
        << QStringList{"--count", "5", "--defects", "10", "--fields", "all"}
        << "--defects does not go with --fields.";
    QTest::newRow("a value that is not UTF-8")
        << QStringList{"--count", QString::fromLatin1("5\xff\x1b")}
        << "--count needs a whole number from 1 to 1000000000000, not '5\\xff\\x1b'.";
}

void TestCommandLine::bulkRefusals() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    std::vector<std::string> argv{"larvanto"};
    for (const QString& argument : arguments)
        argv.push_back(argument.toLatin1().toStdString());
    const CommandLine parsed = parseCommandLine(argv);
    QCOMPARE(int(parsed.action), int(Action::Refuse));
    QCOMPARE(QString::fromStdString(parsed.text), reason);
}

void TestCommandLine::defectsOption_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected"); // the share in millionths, or - for none

    QTest::newRow("none by default") << QStringList{"--count", "5"} << "-";
    QTest::newRow("a tenth") << QStringList{"--count", "5", "--defects", "10"} << "100000";
    QTest::newRow("four decimals, italy")
        << QStringList{"--population", "italy", "--count", "5", "--defects=0.0001"} << "1";
    QTest::newRow("none asked for") << QStringList{"--count", "5", "--defects", "0"} << "0";
    QTest::newRow("every row, with --unique")
        << QStringList{"--count", "5", "--unique", "--defects", "100"} << "1000000";
}

void TestCommandLine::defectsOption() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    std::vector<std::string> argv{"larvanto"};
    for (const QString& argument : arguments)
        argv.push_back(argument.toStdString());
    const CommandLine parsed = parseCommandLine(argv);
    QCOMPARE(int(parsed.action), int(Action::Bulk));
    const auto& share = parsed.bulk.defects;
    QCOMPARE(share ? QString::number(*share) : QString("-"), expected);
}

void TestCommandLine::populationOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected"); // population sex from-to ages abroad

    const QString year = QString::number(localToday().year);
    QTest::newRow("window by default") << QStringList{"--count", "5"} << "window - - - -";
    QTest::newRow("window named") << QStringList{"--count", "5", "--population", "window"}
                                  << "window - - - -";
    QTest::newRow("italy, defaults")
        << QStringList{"--count", "5", "--population", "italy"} << "italy - - - -";
    QTest::newRow("adults") << QStringList{"--count", "5",     "--population",
                                           "italy",   "--age", "18-150"}
                            << "italy - - 18-150 -";
    QTest::newRow("one age, with --born")
        << QStringList{"--count", "5", "--population", "italy", "--age=0-0", "--born=2020-2027"}
        << "italy - 2020-2027 0-0 -";
    QTest::newRow("italy, every option")
        << QStringList{"--count",     "5", "--population=italy", "--sex=F", "--born=1900-" + year,
                       "--abroad=7.6"}
        << "italy F 1900-" + year + " - 76000";
    QTest::newRow("men, one year, none abroad")
        << QStringList{"--population", "italy",     "--count",  "5", "--sex", "M",
                       "--born",       "1975-1975", "--abroad", "0"}
        << "italy M 1975-1975 - 0";
    QTest::newRow("all abroad") << QStringList{"--count", "5",        "--population",
                                               "italy",   "--abroad", "100"}
                                << "italy - - - 1000000";
    QTest::newRow("--born to the year of --today")
        << QStringList{"--count", "5",          "--population", "italy",
                       "--today", "2150-12-31", "--born",       "2100-2150"}
        << "italy - 2100-2150 - -";
}

void TestCommandLine::populationOptions() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    std::vector<std::string> argv{"larvanto"};
    for (const QString& argument : arguments)
        argv.push_back(argument.toStdString());
    const CommandLine parsed = parseCommandLine(argv);
    QCOMPARE(int(parsed.action), int(Action::Bulk));
    const BulkOptions& o = parsed.bulk;
    const QString got =
        QStringList{o.population == Population::Italy ? "italy" : "window",
                    o.sex ? QString(QChar(*o.sex)) : "-",
                    o.born ? QString("%1-%2").arg(o.born->from).arg(o.born->to) : "-",
                    o.age ? QString("%1-%2").arg(o.age->youngest).arg(o.age->oldest) : "-",
                    o.abroad ? QString::number(*o.abroad) : "-"}
            .join(' ');
    QCOMPARE(got, expected);
}

void TestCommandLine::checkOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected"); // format header output directory | codes; or refusal

    QTest::newRow("no code: standard input") << QStringList{"--check"} << "tsv header - - - |";
    QTest::newRow("codes after the options, -- before one with a dash")
        << QStringList{"--check",          "--format", "json",        "--no-header",
                       "--output",         "o.json",   "--directory", "d.mdb",
                       "RSSMRC77C05H501S", "--",       "-X"}
        << "json no-header o.json d.mdb - | RSSMRC77C05H501S -X";
    // Codes are judged on any day, before the persons' range too.
    QTest::newRow("--today") << QStringList{"--check", "--today", "1985-03-01", "X"}
                             << "tsv header - - 1985-03-01 | X";
    QTest::newRow("--today that is no date")
        << QStringList{"--check", "--today", "2027-02-29"}
        << "--today needs a date YYYY-MM-DD, not '2027-02-29'.";
    QTest::newRow("--count does not go with it")
        << QStringList{"--check", "--count", "5"} << "--count does not go with --check.";
    QTest::newRow("--unique does not go with it")
        << QStringList{"--unique", "--check"} << "--unique does not go with --check.";
    QTest::newRow("--seed does not go with it")
        << QStringList{"--check", "--seed", "1", "X"} << "--seed does not go with --check.";
    QTest::newRow("--defects does not go with it")
        << QStringList{"--check", "--defects", "10"} << "--defects does not go with --check.";
    QTest::newRow("--format") << QStringList{"--check", "--format", "xml"}
                              << "--format must be csv, tsv, json or jsonl, not 'xml'.";
    QTest::newRow("twice") << QStringList{"--check", "--check"}
                           << "--check is given more than once.";
}

void TestCommandLine::checkOptions() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    std::vector<std::string> argv{"larvanto"};
    for (const QString& argument : arguments)
        argv.push_back(argument.toStdString());
    const CommandLine parsed = parseCommandLine(argv);
    if (parsed.action == Action::Refuse) {
        QCOMPARE(QString::fromStdString(parsed.text), expected);
        return;
    }
    QCOMPARE(int(parsed.action), int(Action::Check));
    const CheckOptions& o = parsed.check;
    const char* formats[] = {"csv", "tsv", "json", "jsonl"};
    QStringList got{
        formats[int(o.format)],
        o.header ? "header" : "no-header",
        o.output ? QString::fromStdString(*o.output) : "-",
        o.directory ? QString::fromStdString(*o.directory) : "-",
        o.today ? QString::asprintf("%04d-%02d-%02d", o.today->year, o.today->month, o.today->day)
                : "-",
        "|"};
    for (const std::string& code : o.codes)
        got << QString::fromStdString(code);
    QCOMPARE(got.join(' '), expected);
}

void TestCommandLine::printableText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("ASCII") << QByteArray("/tmp/x.csv") << QByteArray("/tmp/x.csv");
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9") << QByteArray("caf\xc3\xa9");
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9") << QByteArray("caf\\xe9");
    QTest::newRow("cut sequence") << QByteArray("\xe2\x82") << QByteArray("\\xe2\\x82");
    QTest::newRow("overlong") << QByteArray("\xc0\xaf") << QByteArray("\\xc0\\xaf");
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << QByteArray("\\xed\\xa0\\x80");
    QTest::newRow("line break") << QByteArray("a\nb") << QByteArray("a\\x0ab");
    QTest::newRow("C1 control") << QByteArray("\xc2\x85") << QByteArray("\\xc2\\x85");
    QTest::newRow("DEL") << QByteArray("a\x7f") << QByteArray("a\\x7f");
    QTest::newRow("last C1 control") << QByteArray("\xc2\x9f") << QByteArray("\\xc2\\x9f");
    QTest::newRow("no-break space") << QByteArray("a\xc2\xa0") << QByteArray("a\xc2\xa0");
}

void TestCommandLine::printableText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, shown);
    QCOMPARE(QByteArray::fromStdString(printable(bytes.toStdString())), shown);
}

void TestCommandLine::display_data() {
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("x11");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<bool>("canStart");

    QTest::newRow("nothing set") << ""
                                 << ""
                                 << "" << false;
    QTest::newRow("DISPLAY") << ""
                             << ":0"
                             << "" << true;
    QTest::newRow("WAYLAND_DISPLAY") << ""
                                     << ""
                                     << "wayland-0" << true;
    QTest::newRow("xcb without DISPLAY") << "xcb"
                                         << ""
                                         << "wayland-0" << false;
    QTest::newRow("xcb with DISPLAY") << "xcb"
                                      << ":1"
                                      << "" << true;
    QTest::newRow("wayland without it") << "wayland"
                                        << ":1"
                                        << "" << false;
    QTest::newRow("offscreen") << "offscreen"
                               << ""
                               << "" << true;
    QTest::newRow("list falls back to xcb") << "wayland;xcb"
                                            << ":1"
                                            << "" << true;
    QTest::newRow("list of nothing usable") << "wayland;xcb"
                                            << ""
                                            << "" << false;
    QTest::newRow("xcb with options") << "xcb:nograb"
                                      << ":1"
                                      << "" << true;
    // :77 has no X server (the probe says so).
    QTest::newRow("DISPLAY of no server") << ""
                                          << ":77"
                                          << "" << false;
    QTest::newRow("xcb with DISPLAY of no server") << "xcb"
                                                   << ":77"
                                                   << "" << false;
    QTest::newRow("list falls back to xcb of no server") << "wayland;xcb"
                                                         << ":77"
                                                         << "" << false;
    QTest::newRow("list falls back to offscreen") << "xcb;offscreen"
                                                  << ":77"
                                                  << "" << true;
}

void TestCommandLine::display() {
    QFETCH(QString, platform);
    QFETCH(QString, x11);
    QFETCH(QString, wayland);
    QFETCH(bool, canStart);

    const auto set = [](const char* name, const QString& value) {
        if (value.isEmpty())
            unsetenv(name);
        else
            setenv(name, value.toLocal8Bit().constData(), 1);
    };
    set("QT_QPA_PLATFORM", platform);
    set("DISPLAY", x11);
    set("WAYLAND_DISPLAY", wayland);
    const auto missing =
        missingDisplay([](const std::string& display) { return display != ":77"; });
    QCOMPARE(!missing.has_value(), canStart);
    if (missing) {
        QVERIFY(missing->starts_with("larvanto: no display found: "));
        QVERIFY(missing->find(x11 == ":77" ? "DISPLAY=:77" : "DISPLAY") != std::string::npos);
    }
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
