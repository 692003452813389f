#include "directory_fixture.h"
#include "window_fixture.h"

#include "directory/municipality_store.h"
#include "ui/frmMain.h"
#include "ui/limited_line_edit.h"
#include "ui/locked_combo_box.h"
#include "app/startup.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

Q_DECLARE_METATYPE(DirectoryFixture)

using larvanto::MunicipalityCursor;
using larvanto::MunicipalityStore;
using larvanto::StoreError;

namespace {

constexpr int StillRunning = 99;
constexpr int GuardExpired = 98;

std::u16string toU16(const QString& text) {
    return text.toStdU16String();
}

// The error the store itself reports for this file, taking the open steps in start-up's order.
std::optional<StoreError> firstOpenError(const QString& path) {
    auto db = MunicipalityStore::open(toU16(path));
    if (!db) {
        return db.error();
    }
    auto cursor = db.value().openCursor(u"Comuni");
    if (!cursor) {
        return cursor.error();
    }
    if (auto indexed = cursor.value().setIndex(u"COMUNI2L"); !indexed) {
        return indexed.error();
    }
    return std::nullopt;
}

QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Runs the action inside the application's event loop, as a click would run, and returns the
// loop's exit code: 0 when the program ended, StillRunning when it goes on.
int exitCodeAfter(frmMain& form, const std::function<void()>& action) {
    QTimer guard;
    guard.setSingleShot(true);
    guard.callOnTimeout(qApp, [] { QCoreApplication::exit(GuardExpired); });
    guard.start(10000);
    QTimer::singleShot(0, &form, [&] {
        action();
        if (!form.isEnding()) {
            QCoreApplication::exit(StillRunning);
        }
    });
    return QCoreApplication::exec();
}

QString seekName(MunicipalityCursor& cursor, const QString& key) {
    if (!cursor.seek(u">=", toU16(key)) || cursor.eof() || cursor.noMatch()) {
        return QStringLiteral("(none)");
    }
    const auto name = cursor.field(u"COMU_DESCR");
    return name ? QString::fromStdU16String(name.value()) : QStringLiteral("(error)");
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void loadOpensTheDirectory_data();
    void loadOpensTheDirectory();

    void exitPaths_data();
    void exitPaths();
};

void TestStartup::loadOpensTheDirectory_data() {
    QTest::addColumn<DirectoryFixture>("fixture");
    QTest::addColumn<bool>("dbOpen");
    QTest::addColumn<bool>("comuniOpen");

    QTest::newRow("missing file") << DirectoryFixture::Missing << false << false;
    QTest::newRow("random bytes") << DirectoryFixture::RandomBytes << false << false;
    QTest::newRow("text file") << DirectoryFixture::TextFile << false << false;
    QTest::newRow("0 bytes") << DirectoryFixture::ZeroBytes << true << false;
    QTest::newRow("folder named Comuni.mdb") << DirectoryFixture::Folder << false << false;
    QTest::newRow("table missing") << DirectoryFixture::NoTable << true << false;
    QTest::newRow("index missing") << DirectoryFixture::NoIndex << true << true;
    QTest::newRow("good") << DirectoryFixture::Good << true << true;
}

void TestStartup::loadOpensTheDirectory() {
    QFETCH(DirectoryFixture, fixture);
    QFETCH(bool, dbOpen);
    QFETCH(bool, comuniOpen);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("Comuni.mdb"));
    QVERIFY(makeDirectoryFixture(fixture, file));
    const QByteArray fileBefore = pathState(file);
    const QStringList entriesBefore = folderEntries(folder.path());
    const std::optional<StoreError> expected = firstOpenError(file);
    QCOMPARE(expected.has_value(), fixture != DirectoryFixture::Good);

    MessageBoxRecorder boxes;
    frmMain form(folder.path());
    boxes.watchWindow(&form);
    startProgram(form);

    if (expected) {
        QCOMPARE(boxes.calls().size(), 1);
        const MessageBoxCall& call = boxes.calls().at(0);
        QCOMPARE(call.text, QStringLiteral("FasMsg: ") + QString::number(expected->number) + u' ' +
                                QString::fromStdString(expected->description));
        QVERIFY2(QRegularExpression(QStringLiteral("^FasMsg: -?[1-9][0-9]* \\S"))
                     .match(call.text)
                     .hasMatch(),
                 qPrintable(call.text));
        QCOMPARE(call.title, QStringLiteral("Larvanto"));
        QCOMPARE(call.style, 0);
        QVERIFY2(!boxes.windowVisibleAtCall().at(0), "the message came after the window showed");
    } else {
        QCOMPARE(boxes.calls().size(), 0);
    }

    QVERIFY(form.isVisible());
    QCOMPARE(form.cboSesso->count(), 1);
    QCOMPARE(form.cboSesso->currentIndex(), 0);
    QCOMPARE(form.cboSesso->currentText(), QStringLiteral("M"));
    QVERIFY(form.cmdElabora->isEnabled());
    QVERIFY(form.txtComune->isReadOnly());
    QCOMPARE(form.focusWidget(), form.txtCognome);
    QCOMPARE(form.Db.isOpen(), dbOpen);
    QCOMPARE(form.Comuni.isOpen(), comuniOpen);

    if (fixture == DirectoryFixture::Good) {
        QCOMPARE(seekName(form.Comuni, QStringLiteral("rom")), QStringLiteral("Roma"));
        QCOMPARE(seekName(form.Comuni, QStringLiteral("AG")), QStringLiteral("Agliana"));
        QCOMPARE(seekName(form.Comuni, QStringLiteral("Zz")), QStringLiteral("(none)"));
    }

    boxes.setAnswer(MsgAnswer::Yes);
    QCOMPARE(exitCodeAfter(form, [&form] { form.cmdExit->click(); }), 0);
    QVERIFY(!form.Db.isOpen());
    QVERIFY(!form.Comuni.isOpen());
    QCOMPARE(boxes.calls().size(), expected ? 2 : 1);
    QCOMPARE(pathState(file), fileBefore);
    QCOMPARE(folderEntries(folder.path()), entriesBefore);
}

void TestStartup::exitPaths_data() {
    QTest::addColumn<DirectoryFixture>("fixture");
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("title");

    const QString button = QStringLiteral("Uscire dal programma?");
    const QString buttonTitle = QStringLiteral("Ke famo!?!?!");
    const QString closing = QStringLiteral("Sicuri di voler uscire?");
    const QString closingTitle = QStringLiteral("Uscita.");
    const int yes = MsgAnswer::Yes;
    const int no = MsgAnswer::No;
    const auto good = DirectoryFixture::Good;

    QTest::newRow("Esci, No") << good << "click" << no << button << buttonTitle;
    QTest::newRow("Esci, Yes") << good << "click" << yes << button << buttonTitle;
    QTest::newRow("Esc, No") << good << "Esc" << no << button << buttonTitle;
    QTest::newRow("Esc, Yes") << good << "Esc" << yes << button << buttonTitle;
    QTest::newRow("close, No") << good << "close" << no << closing << closingTitle;
    QTest::newRow("close, Yes") << good << "close" << yes << closing << closingTitle;

    const std::pair<const char*, DirectoryFixture> failures[] = {
        {"missing file", DirectoryFixture::Missing},
        {"table missing", DirectoryFixture::NoTable},
        {"index missing", DirectoryFixture::NoIndex},
    };
    for (const auto& [name, fixture] : failures) {
        QTest::addRow("%s, Esci, Yes", name) << fixture << "click" << yes << button << buttonTitle;
        QTest::addRow("%s, close, Yes", name)
            << fixture << "close" << yes << closing << closingTitle;
        QTest::addRow("%s, close, No", name) << fixture << "close" << no << closing << closingTitle;
    }
}

void TestStartup::exitPaths() {
    QFETCH(DirectoryFixture, fixture);
    QFETCH(QString, way);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(QString, title);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(makeDirectoryFixture(fixture, folder.filePath(QStringLiteral("Comuni.mdb"))));
    MessageBoxRecorder boxes;
    frmMain form(folder.path());
    startProgram(form);
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const bool dbOpen = form.Db.isOpen();
    const bool comuniOpen = form.Comuni.isOpen();
    const bool watchdogTicking = form.Timer1->isActive();
    const qsizetype loadMessages = boxes.calls().size();
    QCOMPARE(loadMessages, fixture == DirectoryFixture::Good ? 0 : 1);

    // Nothing on the way out may report an error, with or without the directory.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    boxes.setAnswer(answer);
    const int exitCode = exitCodeAfter(form, [&form, &way] {
        if (way == u"click") {
            QTest::mouseClick(form.cmdExit, Qt::LeftButton);
        } else if (way == u"Esc") {
            QTest::keyClick(form.focusWidget(), Qt::Key_Escape);
        } else {
            form.close();
        }
    });

    QCOMPARE(boxes.calls().size(), loadMessages + 1);
    const MessageBoxCall& asked = boxes.calls().last();
    QCOMPARE(asked.text, question);
    QCOMPARE(asked.title, title);
    QCOMPARE(asked.style, 36);

    if (answer == MsgAnswer::Yes) {
        QCOMPARE(exitCode, 0);
        QVERIFY(form.isEnding());
        QVERIFY(!form.isVisible());
        QVERIFY(!form.Db.isOpen());
        QVERIFY(!form.Comuni.isOpen());
        QVERIFY(!form.Timer1->isActive());
        // The window is gone without a further question.
        form.close();
        QCOMPARE(boxes.calls().size(), loadMessages + 1);
    } else {
        QCOMPARE(exitCode, StillRunning);
        QVERIFY(!form.isEnding());
        QVERIFY(form.isVisible());
        QCOMPARE(form.Db.isOpen(), dbOpen);
        QCOMPARE(form.Comuni.isOpen(), comuniOpen);
        QCOMPARE(form.Timer1->isActive(), watchdogTicking);
        if (fixture == DirectoryFixture::Good) {
            QCOMPARE(seekName(form.Comuni, QStringLiteral("Mi")), QStringLiteral("Milano"));
        }
    }
}

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
