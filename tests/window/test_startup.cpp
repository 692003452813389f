#include "directory_fixture.h"
#include "window_fixture.h"

#include "directory/municipality_store.h"
#include "directory/place_lives.h"
#include "generator/person_maker.h"
#include "ui/frmMain.h"
#include "ui/limited_line_edit.h"
#include "ui/locked_combo_box.h"
#include "window/startup.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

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
    std::optional<StoreError> unreached;
    const BirthplaceTable reached = BirthplaceTable::complete(cursor.value(), unreached);
    cursor.value().endReadTransaction();
    if (auto lives = larvanto::PlaceLives::read(db.value(), reached.codes()); !lives) {
        return lives.error();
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

// If the start-up has not come back within a second, gives the FIFO at path a writer, which lets
// a blocked open go on, and notes that it had to.
class FifoGuard {
public:
    explicit FifoGuard(std::string fifo)
        : thread_([this, fifo = std::move(fifo)] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, std::chrono::seconds(1), [this] { return finished_; })) {
                  fired_ = true;
                  const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0)
                      ::close(fd);
              }
          }) {}
    ~FifoGuard() { stop(); }

    // True when the start-up took longer than a second.
    bool stop() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        if (thread_.joinable())
            thread_.join();
        return fired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::atomic<bool> fired_ = false;
    std::thread thread_;
};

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

    void anyFolderAndNoHang_data();
    void anyFolderAndNoHang();
};

void TestStartup::loadOpensTheDirectory_data() {
    QTest::addColumn<DirectoryFixture>("fixture");
    QTest::addColumn<bool>("dbOpen");
    QTest::addColumn<bool>("comuniOpen");
    QTest::addColumn<bool>("lives");

    QTest::newRow("missing file") << DirectoryFixture::Missing << false << false << false;
    QTest::newRow("random bytes") << DirectoryFixture::RandomBytes << false << false << false;
    QTest::newRow("text file") << DirectoryFixture::TextFile << false << false << false;
    QTest::newRow("0 bytes") << DirectoryFixture::ZeroBytes << true << false << false;
    QTest::newRow("folder named Comuni.mdb") << DirectoryFixture::Folder << false << false << false;
    QTest::newRow("table missing") << DirectoryFixture::NoTable << true << false << false;
    QTest::newRow("index missing") << DirectoryFixture::NoIndex << true << true << false;
    QTest::newRow("good, without the places' lives")
        << DirectoryFixture::Good << true << true << false;
    QTest::newRow("good, with the places' lives")
        << DirectoryFixture::GoodWithLives << true << true << true;
    QTest::newRow("a faulty place") << DirectoryFixture::FaultyLives << true << true << false;
}

void TestStartup::loadOpensTheDirectory() {
    QFETCH(DirectoryFixture, fixture);
    QFETCH(bool, dbOpen);
    QFETCH(bool, comuniOpen);
    QFETCH(bool, lives);
    const bool good =
        fixture == DirectoryFixture::Good || fixture == DirectoryFixture::GoodWithLives;

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("Comuni.mdb"));
    QVERIFY(makeDirectoryFixture(fixture, file));
    const QByteArray fileBefore = pathState(file);
    const QStringList entriesBefore = folderEntries(folder.path());
    const std::optional<StoreError> expected = firstOpenError(file);
    QCOMPARE(expected.has_value(), !good);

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
    QCOMPARE(form.placeLives.has_value(), lives);

    // A faulty place leaves the type-ahead working, without the dates.
    if (good || fixture == DirectoryFixture::FaultyLives) {
        QCOMPARE(seekName(form.Comuni, QStringLiteral("rom")), QStringLiteral("Roma"));
        QCOMPARE(seekName(form.Comuni, QStringLiteral("AG")), QStringLiteral("Agliana"));
        QCOMPARE(seekName(form.Comuni, QStringLiteral("Zz")), QStringLiteral("(none)"));
    }

    boxes.setAnswer(MsgAnswer::Yes);
    QCOMPARE(exitCodeAfter(form, [&form] { form.cmdExit->click(); }), 0);
    QVERIFY(!form.Db.isOpen());
    QVERIFY(!form.Comuni.isOpen());
    QVERIFY(!form.placeLives);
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
    const bool good = fixture == DirectoryFixture::Good;
    const qsizetype loadMessages = boxes.calls().size();
    QCOMPARE(loadMessages, good ? 0 : 1);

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
        // No: the window stays as it was, and works on with the directory it opened, if any.
        QCOMPARE(exitCode, StillRunning);
        QVERIFY(!form.isEnding());
        QVERIFY(form.isVisible());
        QVERIFY(form.cmdElabora->isEnabled());
        QCOMPARE(form.Db.isOpen(), fixture != DirectoryFixture::Missing);
        QCOMPARE(form.Comuni.isOpen(), good || fixture == DirectoryFixture::NoIndex);
        if (good) {
            QCOMPARE(seekName(form.Comuni, QStringLiteral("Mi")), QStringLiteral("Milano"));
        }
    }
}

void TestStartup::anyFolderAndNoHang_data() {
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("message");

    const QString fifo =
        "FasMsg: 14 unable to open database file: Comuni.mdb is a FIFO, not a file";
    QTest::newRow("a FIFO") << QByteArray("FIFO") << fifo;
    QTest::newRow("a link to a FIFO") << QByteArray("link to a FIFO") << fifo;
    QTest::newRow("a Latin-1 folder name") << QByteArray("citt\xe0") << QString();
    QTest::newRow("a 600-byte folder path") << QByteArray("600") << QString();
    QTest::newRow("a folder path too long by one byte")
        << QByteArray("4077")
        << "FasMsg: 14 unable to open database file: its full path is "
           "4088 bytes long, and at most 4087 can be read";
}

// The folder the program runs from is bytes, whatever they are; a directory file that would block
// the open, or one whose path is longer than can be read, gets one clear message at once.
void TestStartup::anyFolderAndNoHang() {
    QFETCH(QByteArray, kind);
    QFETCH(QString, message);

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    char* resolved = realpath(QFile::encodeName(scratch.path()).constData(), nullptr);
    QVERIFY(resolved);
    const std::string base = resolved;
    std::free(resolved);
    const QString good = scratch.filePath(QStringLiteral("good.mdb"));
    QVERIFY(makeDirectoryFixture(DirectoryFixture::Good, good));

    std::string folder = base + "/program";
    if (kind == "citt\xe0") {
        folder = base + '/' + kind.toStdString();
    } else if (kind == "600" || kind == "4077") {
        const std::size_t length = std::stoul(kind.toStdString());
        folder = base;
        while (folder.size() + 201 <= length) {
            folder += '/' + std::string(200, 'p');
            QCOMPARE(mkdir(folder.c_str(), 0700), 0);
        }
        folder += '/' + std::string(length - folder.size() - 1, 'q');
        QCOMPARE(folder.size(), length);
    }
    QCOMPARE(mkdir(folder.c_str(), 0700), 0);
    // Qt would read a Latin-1 name back as another name, and fail to remove it.
    struct RemovedAtEnd {
        std::string path;
        ~RemovedAtEnd() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } const removed{folder};

    const std::string file = folder + "/Comuni.mdb";
    std::string fifo;
    if (kind == "FIFO") {
        fifo = file;
    } else if (kind == "link to a FIFO") {
        fifo = base + "/elsewhere";
        QCOMPARE(symlink(fifo.c_str(), file.c_str()), 0);
    }
    if (!fifo.empty()) {
        QCOMPARE(mkfifo(fifo.c_str(), 0600), 0);
    } else {
        std::error_code error;
        QVERIFY(std::filesystem::copy_file(QFile::encodeName(good).toStdString(), file, error));
    }

    MessageBoxRecorder boxes;
    frmMain form(folder);
    {
        FifoGuard guard(fifo.empty() ? base + "/no FIFO" : fifo);
        startProgram(form);
        QVERIFY2(!guard.stop(), "start-up took more than a second");
    }
    if (message.isEmpty()) {
        QCOMPARE(boxes.calls().size(), 0);
        QVERIFY(form.Comuni.isOpen());
        QCOMPARE(seekName(form.Comuni, QStringLiteral("rom")), QStringLiteral("Roma"));
    } else {
        QCOMPARE(boxes.calls().size(), 1);
        QCOMPARE(boxes.calls().at(0).text, message);
        QVERIFY(!form.Db.isOpen());
    }
    QVERIFY(form.isVisible());
}

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
