#include "app/command_line.h"
#include "app/display.h"
#include "core/version.h"

#include <QTest>

#include <cstdlib>

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void actions_data();
    void actions();
    void display_data();
    void display();
};

using Action = CommandLine::Action;

void TestCommandLine::actions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("textStart");

    QTest::newRow("no option") << QStringList{} << int(Action::Window) << "";
    QTest::newRow("--help") << QStringList{"--help"} << int(Action::Help) << "Usage: larvanto";
    QTest::newRow("-h") << QStringList{"-h"} << int(Action::Help) << "Usage: larvanto";
    QTest::newRow("--version") << QStringList{"--version"} << int(Action::Version)
                               << "larvanto " LARVANTO_VERSION "\n";
    QTest::newRow("--bogus") << QStringList{"--bogus"} << int(Action::Refuse)
                             << "Unknown option 'bogus'.";
    QTest::newRow("-bogus") << QStringList{"-bogus"} << int(Action::Refuse)
                            << "Unknown option 'bogus'.";
    QTest::newRow("a word") << QStringList{"word"} << int(Action::Refuse)
                            << "Unexpected argument 'word'.";
    QTest::newRow("--version=1") << QStringList{"--version=1"} << int(Action::Refuse)
                                 << "Unexpected value after '--version'.";
}

void TestCommandLine::actions()
{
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

void TestCommandLine::display_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("x11");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<bool>("canStart");

    QTest::newRow("nothing set") << "" << "" << "" << false;
    QTest::newRow("DISPLAY") << "" << ":0" << "" << true;
    QTest::newRow("WAYLAND_DISPLAY") << "" << "" << "wayland-0" << true;
    QTest::newRow("xcb without DISPLAY") << "xcb" << "" << "wayland-0" << false;
    QTest::newRow("xcb with DISPLAY") << "xcb" << ":1" << "" << true;
    QTest::newRow("wayland without it") << "wayland" << ":1" << "" << false;
    QTest::newRow("offscreen") << "offscreen" << "" << "" << true;
    QTest::newRow("list falls back to xcb") << "wayland;xcb" << ":1" << "" << true;
    QTest::newRow("list of nothing usable") << "wayland;xcb" << "" << "" << false;
    QTest::newRow("xcb with options") << "xcb:nograb" << ":1" << "" << true;
}

void TestCommandLine::display()
{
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
    const auto missing = missingDisplay();
    QCOMPARE(!missing.has_value(), canStart);
    if (missing)
        QVERIFY(missing->find("DISPLAY") != std::string::npos);
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
