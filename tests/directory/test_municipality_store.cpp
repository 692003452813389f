#include "directory/municipality_store.h"
#include "directory/readonly_vfs.h"

#include "fixture_files.h"
#include "writer_process.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>

using larvanto::MunicipalityCursor;
using larvanto::MunicipalityStore;
using larvanto::StoreError;

namespace {

std::u16string ToU(const QString& text) {
    return text.toStdU16String();
}

QString ToQ(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

QString Describe(const StoreError& error) {
    return QString::number(error.number) + u' ' + QString::fromStdString(error.description);
}

template <typename T> QString ErrorOf(const larvanto::StoreResult<T>& result) {
    return result.ok() ? QString("no error") : Describe(result.error());
}

const char* const comuniTable =
    "CREATE TABLE Comuni (COMU_DESCR TEXT, COMU_PROV TEXT, COMU_COD TEXT)";
const char* const comuniIndex = "CREATE INDEX COMUNI2L ON Comuni(COMU_DESCR COLLATE NOCASE)";

// Deliberately not in index order, and mixed in case, so a seek that ignores the index shows.
const char* const comuniRows = "INSERT INTO Comuni VALUES ('Roma', 'RM', 'H501'), "
                               "('Agliè', 'TO', 'A074'), ('Zungri', 'VV', 'M204'), "
                               "('L''Aquila', 'AQ', 'A345'), ('Agliana', 'PT', 'A071'), "
                               "('Rocca di Papa', 'RM', 'H404'), ('Airasca', 'TO', 'A109'), "
                               "('Abano Terme', 'PD', 'A001')";

bool MakeFixture(const QString& kind, const QString& path) {
    if (kind == u"missing") {
        return true;
    }
    if (kind == u"empty") {
        return makeFile(path, {});
    }
    if (kind == u"random") {
        return makeFile(path, randomBytes(4096, 2020));
    }
    if (kind == u"text") {
        return makeFile(path, "COMU_DESCR;COMU_PROV;COMU_COD\nRoma;RM;H501\n");
    }
    if (kind == u"folder") {
        return QDir().mkdir(path);
    }
    if (kind == u"FIFO") {
        return mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    }
    if (kind == u"link to a FIFO") {
        return MakeFixture("FIFO", path + ".fifo") && QFile::link(path + ".fifo", path);
    }
    if (kind == u"link to a folder") {
        return QDir().mkdir(path + ".d") && QFile::link(path + ".d", path);
    }
    if (kind == u"link to /dev/null") {
        return QFile::link("/dev/null", path);
    }
    if (kind == u"socket") {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        if (std::size_t(name.size()) >= sizeof address.sun_path) {
            return false;
        }
        std::copy(name.begin(), name.end(), address.sun_path);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound =
            fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0) {
            close(fd);
        }
        return bound;
    }
    if (kind == u"FIFO for a journal") {
        return MakeFixture("good", path) && MakeFixture("FIFO", path + "-journal");
    }
    if (kind == u"WAL mode, no -wal or -shm") {
        // The last connection to close removes both.
        return makeDatabase(path,
                            {comuniTable, comuniRows, comuniIndex, "PRAGMA journal_mode=WAL"}) &&
               !QFile::exists(path + "-wal") && !QFile::exists(path + "-shm");
    }
    if (kind == u"index on the province") {
        return makeDatabase(path, {comuniTable,
                                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                   "WHERE i < 5000) INSERT INTO Comuni SELECT 'Comune ' || i, "
                                   "'P' || (i % 100), 'C' || i FROM n",
                                   "CREATE INDEX COMUNI2L ON Comuni(COMU_PROV)"});
    }
    if (kind == u"no table") {
        return makeDatabase(path, {"CREATE TABLE Province (PROV TEXT)"});
    }
    if (kind == u"no column") {
        return makeDatabase(path, {"CREATE TABLE Comuni (COMU_DESCR TEXT, COMU_PROV TEXT)"});
    }
    if (kind == u"no index") {
        return makeDatabase(path, {comuniTable, comuniRows});
    }
    if (kind == u"index elsewhere") {
        return makeDatabase(path, {comuniTable, "CREATE TABLE Province (PROV TEXT)",
                                   "CREATE INDEX COMUNI2L ON Province(PROV)"});
    }
    if (kind == u"good") {
        return makeDatabase(path, {comuniTable, comuniRows, comuniIndex});
    }
    return false;
}

struct OpenedAsAtStartUp {
    MunicipalityStore db;
    MunicipalityCursor cursor;
    QString failedAt = "none";
    QString failure;
};

// The three open steps as start-up takes them; each runs only when the one before succeeded.
OpenedAsAtStartUp OpenAsAtStartUp(const std::string& path) {
    OpenedAsAtStartUp opened;
    auto db = MunicipalityStore::open(std::string_view(path));
    if (!db) {
        opened.failedAt = "database";
        opened.failure = Describe(db.error());
        return opened;
    }
    opened.db = std::move(db).value();
    auto cursor = opened.db.openCursor(u"Comuni");
    if (!cursor) {
        opened.failedAt = "cursor";
        opened.failure = Describe(cursor.error());
        return opened;
    }
    opened.cursor = std::move(cursor).value();
    if (auto indexed = opened.cursor.setIndex(u"COMUNI2L"); !indexed) {
        opened.failedAt = "index";
        opened.failure = Describe(indexed.error());
    }
    return opened;
}

// The same on another thread, waited for five seconds: past the store's wait for a writer's lock.
// A FIFO opened as a file blocks until a writer comes: when the time is up, every FIFO in the
// folder gets one, so the test ends.
std::optional<OpenedAsAtStartUp> OpenInTime(const std::string& path, const QString& folder) {
    auto opening = std::async(std::launch::async, [path] { return OpenAsAtStartUp(path); });
    if (opening.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
        return opening.get();
    }
    QDirIterator entries(folder, QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QString entry = entries.next();
        struct stat status {};
        if (lstat(QFile::encodeName(entry).constData(), &status) == 0 && S_ISFIFO(status.st_mode)) {
            const int fd = ::open(QFile::encodeName(entry).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                close(fd);
            }
        }
    }
    opening.get();
    return std::nullopt;
}

// Every entry of the folder with its content (a file's SHA-256) or its kind, read without opening
// anything but regular files: what a reader must leave as it found it.
QMap<QString, QByteArray> FolderState(const QString& folder) {
    QMap<QString, QByteArray> state;
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = dir.filePath(name);
        struct stat status {};
        if (lstat(QFile::encodeName(path).constData(), &status) != 0) {
            state.insert(name, "vanished");
        } else if (S_ISREG(status.st_mode)) {
            state.insert(name, pathState(path));
        } else if (S_ISLNK(status.st_mode)) {
            state.insert(name, "link:" + QFile::encodeName(QFileInfo(path).symLinkTarget()));
        } else {
            state.insert(name, "kind:" + QByteArray::number(status.st_mode & S_IFMT));
        }
    }
    return state;
}

// The code of the record that a seek lands on, or what went wrong.
QString CodeAt(MunicipalityCursor& cursor, std::u16string_view key) {
    if (auto sought = cursor.seek(u">=", key); !sought) {
        return Describe(sought.error());
    }
    if (cursor.eof()) {
        return "(none)";
    }
    auto code = cursor.field(u"COMU_COD");
    return code ? ToQ(code.value()) : Describe(code.error());
}

// A path of exactly length bytes below folder, made of 200-byte folders and a file name.
std::string PathOfLength(const std::string& folder, std::size_t length) {
    std::string path = folder;
    while (length - path.size() - 1 > 201) {
        path += '/' + std::string(200, 'd');
        mkdir(path.c_str(), 0700);
    }
    return path + '/' + std::string(length - path.size() - 1, 'f');
}

} // namespace

class TestMunicipalityStore : public QObject {
    Q_OBJECT

private slots:
    void init();

    void openSteps_data();
    void openSteps();
    void awkwardPath_data();
    void awkwardPath();
    void pathOfAnyBytes_data();
    void pathOfAnyBytes();
    void longPathWithAJournalBeside_data();
    void longPathWithAJournalBeside();

    void seek_data();
    void seek();
    void seekErrors_data();
    void seekErrors();
    void fieldErrors_data();
    void fieldErrors();
    void nullFieldIsAnError();

    void closingInEitherOrder();
    void fileIsLeftUntouched();

    void readTransactionIsOneSnapshot();
    void uncommittedChangesAreNeverShown_data();
    void uncommittedChangesAreNeverShown();
    void walFile_data();
    void walFile();
    void statementWorkIsBounded_data();
    void statementWorkIsBounded();
    void schemaIsNotTrusted();

private:
    bool openGood();

    std::optional<QTemporaryDir> dir_;
    MunicipalityStore Db;
    MunicipalityCursor Comuni;
};

void TestMunicipalityStore::init() {
    Comuni.close();
    Db.close();
    dir_.emplace();
    QVERIFY(dir_->isValid());
}

bool TestMunicipalityStore::openGood() {
    const QString path = dir_->filePath("Comuni.mdb");
    if (!MakeFixture("good", path)) {
        return false;
    }
    auto db = MunicipalityStore::open(ToU(path));
    if (!db) {
        return false;
    }
    Db = std::move(db).value();
    auto cursor = Db.openCursor(u"Comuni");
    if (!cursor) {
        return false;
    }
    Comuni = std::move(cursor).value();
    return Comuni.setIndex(u"COMUNI2L").ok();
}

void TestMunicipalityStore::openSteps_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("failingStep");
    QTest::addColumn<QString>("error");

    QTest::newRow("missing file") << "missing"
                                  << "database"
                                  << "14 unable to open database file";
    QTest::newRow("0 bytes") << "empty"
                             << "cursor"
                             << "1 no such table: Comuni";
    QTest::newRow("random bytes") << "random"
                                  << "database"
                                  << "26 file is not a database";
    QTest::newRow("text file") << "text"
                               << "database"
                               << "26 file is not a database";
    QTest::newRow("folder")
        << "folder"
        << "database"
        << "14 unable to open database file: Comuni.mdb is a folder, not a file";
    QTest::newRow("link to a folder")
        << "link to a folder"
        << "database"
        << "14 unable to open database file: Comuni.mdb is a folder, not a file";
    QTest::newRow("FIFO") << "FIFO"
                          << "database"
                          << "14 unable to open database file: Comuni.mdb is a FIFO, not a file";
    QTest::newRow("link to a FIFO")
        << "link to a FIFO"
        << "database"
        << "14 unable to open database file: Comuni.mdb is a FIFO, not a file";
    QTest::newRow("socket")
        << "socket"
        << "database"
        << "14 unable to open database file: Comuni.mdb is a socket, not a file";
    QTest::newRow("link to /dev/null")
        << "link to /dev/null"
        << "database"
        << "14 unable to open database file: Comuni.mdb is a character device, not a file";
    // SQLite takes a journal it cannot open for a hot one.
    QTest::newRow("good file beside a FIFO named as its journal")
        << "FIFO for a journal"
        << "database"
        << "8 attempt to write a readonly database: Comuni.mdb-journal is a FIFO, not a file";
    QTest::newRow("WAL-mode file without its -wal and -shm")
        << "WAL mode, no -wal or -shm"
        << "database"
        << "14 unable to open database file: it is in WAL mode, and a reader that writes nothing "
           "can read it only while its -wal and -shm files lie beside it";
    QTest::newRow("table missing") << "no table"
                                   << "cursor"
                                   << "1 no such table: Comuni";
    QTest::newRow("column missing") << "no column"
                                    << "cursor"
                                    << "1 no such column: COMU_COD";
    QTest::newRow("index missing") << "no index"
                                   << "index"
                                   << "1 no such index: COMUNI2L";
    QTest::newRow("index on another table") << "index elsewhere"
                                            << "index"
                                            << "1 no such index: COMUNI2L";
    QTest::newRow("good file") << "good"
                               << "none"
                               << "";
}

// Each step runs only when the one before it succeeded, as at start-up; what opened stays open.
// Whatever lies there, the steps end within a second and leave the folder as it was.
void TestMunicipalityStore::openSteps() {
    QFETCH(QString, fixture);
    QFETCH(QString, failingStep);
    QFETCH(QString, error);

    const QString path = dir_->filePath("Comuni.mdb");
    QVERIFY(MakeFixture(fixture, path));
    const auto before = FolderState(dir_->path());

    auto opened = OpenInTime(QFile::encodeName(path).toStdString(), dir_->path());
    QVERIFY2(opened, "the open steps neither succeeded nor failed within five seconds");
    QCOMPARE(opened->failedAt, failingStep);
    QCOMPARE(opened->failure, error);
    Db = std::move(opened->db);
    Comuni = std::move(opened->cursor);
    QCOMPARE(Db.isOpen(), failingStep != u"database");
    QCOMPARE(Comuni.isOpen(), failingStep == u"index" || failingStep == u"none");

    Comuni.close();
    Db.close();
    QCOMPARE(FolderState(dir_->path()), before);
}

void TestMunicipalityStore::awkwardPath_data() {
    QTest::addColumn<QString>("folder");

    QTest::newRow("space") << "Programmi miei";
    QTest::newRow("percent escape") << "100%41";
    QTest::newRow("question mark") << "chi?mode=rw";
    QTest::newRow("hash") << "n#1";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Agliè ✓");
    QTest::newRow("ampersand and equals") << "a&immutable=0";
}

// The path goes into an URI: anything SQLite would decode or cut there must reach the file
// system unchanged.
void TestMunicipalityStore::awkwardPath() {
    QFETCH(QString, folder);

    QVERIFY(QDir(dir_->path()).mkdir(folder));
    const QString path = dir_->filePath(folder + "/Comuni.mdb");
    QVERIFY(MakeFixture("good", path));

    auto db = MunicipalityStore::open(ToU(path));
    QCOMPARE(ErrorOf(db), "no error");
    auto cursor = db.value().openCursor(u"Comuni");
    QCOMPARE(ErrorOf(cursor), "no error");
    QVERIFY(cursor.value().setIndex(u"COMUNI2L").ok());
    QVERIFY(cursor.value().seek(u">=", u"Roma").ok());
    QCOMPARE(ToQ(cursor.value().field(u"COMU_COD").value()), "H501");
}

void TestMunicipalityStore::pathOfAnyBytes_data() {
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("error");

    const QString tooLong =
        "14 unable to open database file: its full path is 4088 bytes long, and at most 4087 "
        "can be read";
    QTest::newRow("Latin-1 folder name") << QByteArray("citt\xe0") << 0 << "no error";
    QTest::newRow("600-byte path") << QByteArray("long") << 600 << "no error";
    QTest::newRow("short link to a 600-byte path") << QByteArray("link") << 600 << "no error";
    QTest::newRow("4087-byte path, the longest") << QByteArray("long") << 4087 << "no error";
    QTest::newRow("4088-byte path") << QByteArray("long") << 4088 << tooLong;
    // Links are resolved before the length counts, as SQLite does.
    QTest::newRow("short link to a 4088-byte path") << QByteArray("link") << 4088 << tooLong;
}

// A folder name is bytes, not text; and a path may be as long as its journal's name allows.
void TestMunicipalityStore::pathOfAnyBytes() {
    QFETCH(QByteArray, kind);
    QFETCH(int, length);
    QFETCH(QString, error);

    const QString fixture = dir_->filePath("fixture.db");
    QVERIFY(MakeFixture("good", fixture));
    char* resolved = realpath(QFile::encodeName(dir_->path()).constData(), nullptr);
    QVERIFY(resolved);
    const std::string folder = resolved;
    std::free(resolved);

    // Qt would read a Latin-1 name back as another name, and fail to remove it.
    struct RemovedAtEnd {
        std::string path;
        ~RemovedAtEnd() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } const removed{length == 0 ? folder + '/' + kind.toStdString() : std::string()};

    std::string path;
    std::string opened;
    if (length == 0) {
        path = folder + '/' + kind.toStdString();
        QCOMPARE(mkdir(path.c_str(), 0700), 0);
        path += "/Comuni.mdb";
        opened = path;
    } else {
        path = PathOfLength(folder, std::size_t(length));
        QCOMPARE(path.size(), std::size_t(length));
        opened = kind == "link" ? folder + "/Comuni.mdb" : path;
        if (kind == "link") {
            QCOMPARE(symlink(path.c_str(), opened.c_str()), 0);
        }
    }
    std::error_code copyError;
    QVERIFY2(std::filesystem::copy_file(QFile::encodeName(fixture).toStdString(), path, copyError),
             copyError.message().c_str());

    auto db = MunicipalityStore::open(std::string_view(opened));
    QCOMPARE(ErrorOf(db), error);
    if (!db) {
        return;
    }
    auto cursor = db.value().openCursor(u"Comuni");
    QCOMPARE(ErrorOf(cursor), "no error");
    QVERIFY(cursor.value().setIndex(u"COMUNI2L").ok());
    QCOMPARE(CodeAt(cursor.value(), u"Roma"), "H501");
}

void TestMunicipalityStore::longPathWithAJournalBeside_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("beside");
    QTest::addColumn<QString>("error");

    const QString refused = "a journal or -wal lies beside it, which SQLite reads only for a file "
                            "whose full path is at most 512 bytes long";
    QTest::newRow("512-byte path, an emptied journal") << 512 << "journal"
                                                       << "no error";
    QTest::newRow("600-byte path, an emptied journal")
        << 600 << "journal"
        << "8 attempt to write a readonly database: " + refused;
    QTest::newRow("512-byte path, a -wal and -shm") << 512 << "wal"
                                                    << "no error";
    QTest::newRow("600-byte path, a -wal and -shm")
        << 600 << "wal"
        << "14 unable to open database file: " + refused;
}

// A journal kept after its commit (journal_mode PERSIST) or a -wal with committed frames lies
// beside a file in a deep folder: the file is read, or refused with the reason, never a crash.
void TestMunicipalityStore::longPathWithAJournalBeside() {
    QFETCH(int, length);
    QFETCH(QString, beside);
    QFETCH(QString, error);

    // Made in a short folder, where SQLite itself may write, then copied into the deep one.
    const QString made = dir_->filePath("made.db");
    QVERIFY(MakeFixture("good", made));
    sqlite3* writer = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(made).constData(), &writer, SQLITE_OPEN_READWRITE,
                             nullptr),
             SQLITE_OK);
    const auto write = [writer](const char* sql) {
        return sqlite3_exec(writer, sql, nullptr, nullptr, nullptr);
    };
    const QStringList suffixes =
        beside == "journal" ? QStringList{"", "-journal"} : QStringList{"", "-wal", "-shm"};
    if (beside == "journal") {
        QCOMPARE(write("PRAGMA journal_mode = PERSIST"), SQLITE_OK);
    } else {
        QCOMPARE(write("PRAGMA journal_mode = WAL"), SQLITE_OK);
        QCOMPARE(write("PRAGMA wal_autocheckpoint = 0"), SQLITE_OK);
    }
    QCOMPARE(write("UPDATE Comuni SET COMU_COD = 'Z999' WHERE COMU_DESCR = 'Roma'"), SQLITE_OK);

    char* resolved = realpath(QFile::encodeName(dir_->path()).constData(), nullptr);
    QVERIFY(resolved);
    const std::string path = PathOfLength(resolved, std::size_t(length));
    std::free(resolved);
    for (const QString& suffix : suffixes) {
        QVERIFY2(QFile::exists(made + suffix), qPrintable(suffix));
        std::error_code copyError;
        QVERIFY2(std::filesystem::copy_file(QFile::encodeName(made + suffix).toStdString(),
                                            path + suffix.toStdString(), copyError),
                 copyError.message().c_str());
    }
    sqlite3_close(writer);
    const QString deepFolder =
        QFile::decodeName(QByteArray::fromStdString(path)).section('/', 0, -2);
    const auto before = FolderState(deepFolder);

    auto db = MunicipalityStore::open(std::string_view(path));
    QCOMPARE(ErrorOf(db), error);
    if (db) {
        auto cursor = db.value().openCursor(u"Comuni");
        QCOMPARE(ErrorOf(cursor), "no error");
        QVERIFY(cursor.value().setIndex(u"COMUNI2L").ok());
        QCOMPARE(CodeAt(cursor.value(), u"Roma"), "Z999");
    }
    QCOMPARE(FolderState(deepFolder), before);
}

void TestMunicipalityStore::seek_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("code");

    QTest::newRow("exact name") << "Roma" << true << "Roma"
                                << "RM"
                                << "H501";
    QTest::newRow("prefix") << "Airas" << true << "Airasca"
                            << "TO"
                            << "A109";
    QTest::newRow("lower-case key finds capitalised name") << "ro" << true << "Rocca di Papa"
                                                           << "RM"
                                                           << "H404";
    QTest::newRow("upper-case key") << "ROMA" << true << "Roma"
                                    << "RM"
                                    << "H501";
    QTest::newRow("shorter key sorts first") << "AGLI" << true << "Agliana"
                                             << "PT"
                                             << "A071";
    QTest::newRow("accented name")
        << QString::fromUtf8("Agliè") << true << QString::fromUtf8("Agliè") << "TO"
        << "A074";
    QTest::newRow("lower-case accented name")
        << QString::fromUtf8("agliè") << true << QString::fromUtf8("Agliè") << "TO"
        << "A074";
    QTest::newRow("apostrophe in key") << "L'A" << true << "L'Aquila"
                                       << "AQ"
                                       << "A345";
    QTest::newRow("no name with that prefix lands on the next") << "ac" << true << "Agliana"
                                                                << "PT"
                                                                << "A071";
    QTest::newRow("empty key lands on the first") << "" << true << "Abano Terme"
                                                  << "PD"
                                                  << "A001";
    QTest::newRow("last name") << "zungri" << true << "Zungri"
                               << "VV"
                               << "M204";
    QTest::newRow("key after every name") << "zz" << false << ""
                                          << ""
                                          << "";
}

void TestMunicipalityStore::seek() {
    QFETCH(QString, key);
    QFETCH(bool, found);
    QFETCH(QString, name);
    QFETCH(QString, province);
    QFETCH(QString, code);

    QVERIFY(openGood());
    QCOMPARE(ErrorOf(Comuni.seek(u">=", ToU(key))), "no error");
    QCOMPARE(Comuni.eof(), !found);
    QCOMPARE(Comuni.noMatch(), !found);
    if (found) {
        QCOMPARE(ToQ(Comuni.field(u"COMU_DESCR").value()), name);
        QCOMPARE(ToQ(Comuni.field(u"COMU_PROV").value()), province);
        QCOMPARE(ToQ(Comuni.field(u"COMU_COD").value()), code);
    }
}

void TestMunicipalityStore::seekErrors_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("comparison");
    QTest::addColumn<QString>("error");

    QTest::newRow("before the index is set") << "no index"
                                             << ">="
                                             << "21 no current index";
    QTest::newRow("after setting the index failed") << "bad index"
                                                    << ">="
                                                    << "21 no current index";
    QTest::newRow("closed cursor") << "closed"
                                   << ">="
                                   << "21 cursor is not open";
    QTest::newRow("comparison <") << "indexed"
                                  << "<"
                                  << "1 unsupported comparison: <";
    QTest::newRow("comparison =") << "indexed"
                                  << "="
                                  << "1 unsupported comparison: =";
}

// A failed seek also drops the record an earlier seek had found.
void TestMunicipalityStore::seekErrors() {
    QFETCH(QString, setup);
    QFETCH(QString, comparison);
    QFETCH(QString, error);

    QVERIFY(openGood());
    QVERIFY(Comuni.seek(u">=", u"Roma").ok());
    if (setup == u"no index") {
        Comuni = Db.openCursor(u"Comuni").value();
    } else if (setup == u"bad index") {
        QVERIFY(!Comuni.setIndex(u"COMUNI3L").ok());
    } else if (setup == u"closed") {
        Comuni.close();
    }
    QCOMPARE(ErrorOf(Comuni.seek(ToU(comparison), u"Roma")), error);
    QVERIFY(Comuni.eof());
    QVERIFY(!Comuni.field(u"COMU_DESCR").ok());
}

void TestMunicipalityStore::fieldErrors_data() {
    QTest::addColumn<bool>("seekFirst");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("error");

    QTest::newRow("unknown field name") << true << "Roma"
                                        << "COMU_REG"
                                        << "1 no such column: COMU_REG";
    QTest::newRow("field name in another case") << true << "Roma"
                                                << "comu_descr"
                                                << "1 no such column: comu_descr";
    QTest::newRow("before any seek") << false << ""
                                     << "COMU_DESCR"
                                     << "21 no current record";
    QTest::newRow("after nothing was found") << true << "zz"
                                             << "COMU_COD"
                                             << "21 no current record";
}

void TestMunicipalityStore::fieldErrors() {
    QFETCH(bool, seekFirst);
    QFETCH(QString, key);
    QFETCH(QString, field);
    QFETCH(QString, error);

    QVERIFY(openGood());
    if (seekFirst) {
        QVERIFY(Comuni.seek(u">=", ToU(key)).ok());
    }
    QCOMPARE(ErrorOf(Comuni.field(ToU(field))), error);
}

void TestMunicipalityStore::nullFieldIsAnError() {
    const QString path = dir_->filePath("Comuni.mdb");
    QVERIFY(makeDatabase(
        path, {comuniTable, comuniIndex, "INSERT INTO Comuni VALUES ('Roma', NULL, 'H501')"}));
    auto db = MunicipalityStore::open(ToU(path));
    QCOMPARE(ErrorOf(db), "no error");
    auto cursor = db.value().openCursor(u"Comuni");
    QCOMPARE(ErrorOf(cursor), "no error");
    Comuni = std::move(cursor).value();
    QVERIFY(Comuni.setIndex(u"COMUNI2L").ok());
    QVERIFY(Comuni.seek(u">=", u"R").ok());

    QCOMPARE(ErrorOf(Comuni.field(u"COMU_PROV")), "20 COMU_PROV is NULL");
    QCOMPARE(ToQ(Comuni.field(u"COMU_COD").value()), "H501");
}

// The cursor shares the connection, so closing the database first leaves it working; the
// connection goes when both are closed. Closing twice does nothing.
void TestMunicipalityStore::closingInEitherOrder() {
    QVERIFY(openGood());
    Db.close();
    Db.close();
    QVERIFY(!Db.isOpen());
    QCOMPARE(ErrorOf(Db.openCursor(u"Comuni")), "21 database is not open");

    QVERIFY(Comuni.seek(u">=", u"Roma").ok());
    QCOMPARE(ToQ(Comuni.field(u"COMU_COD").value()), "H501");

    Comuni.close();
    Comuni.close();
    QVERIFY(!Comuni.isOpen());
    QVERIFY(Comuni.eof());
    QVERIFY(!Comuni.noMatch());
    QCOMPARE(ErrorOf(Comuni.setIndex(u"COMUNI2L")), "21 cursor is not open");
    QCOMPARE(ErrorOf(Comuni.field(u"COMU_DESCR")), "21 cursor is not open");
}

void TestMunicipalityStore::fileIsLeftUntouched() {
    const QString path = dir_->filePath("Comuni.mdb");
    QVERIFY(MakeFixture("good", path));
    const QByteArray before = pathState(path);
    QVERIFY(!before.isEmpty());

    {
        auto db = MunicipalityStore::open(ToU(path));
        QCOMPARE(ErrorOf(db), "no error");
        auto opened = db.value().openCursor(u"Comuni");
        QCOMPARE(ErrorOf(opened), "no error");
        MunicipalityCursor cursor = std::move(opened).value();
        QVERIFY(cursor.setIndex(u"COMUNI2L").ok());
        QVERIFY(cursor.seek(u">=", u"ro").ok());
        QVERIFY(cursor.field(u"COMU_DESCR").ok());
        cursor.close();
        db.value().close();
    }

    QCOMPARE(pathState(path), before);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"Comuni.mdb"});
}

// The seeks until endReadTransaction() see one state of the file; a writer waits for the end to
// commit, and the seeks after it see what was committed, even a file rebuilt by VACUUM.
void TestMunicipalityStore::readTransactionIsOneSnapshot() {
    QVERIFY(openGood());
    const QString path = dir_->filePath("Comuni.mdb");
    sqlite3* writer = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &writer, SQLITE_OPEN_READWRITE,
                             nullptr),
             SQLITE_OK);
    const auto write = [writer](const char* sql) {
        return sqlite3_exec(writer, sql, nullptr, nullptr, nullptr);
    };

    QCOMPARE(CodeAt(Comuni, u"Roma"), "H501");
    QCOMPARE(write("UPDATE Comuni SET COMU_COD = 'Z999' WHERE COMU_DESCR = 'Roma'"), SQLITE_BUSY);
    QCOMPARE(CodeAt(Comuni, u"Roma"), "H501");

    Comuni.endReadTransaction();
    QCOMPARE(write("UPDATE Comuni SET COMU_COD = 'Z999' WHERE COMU_DESCR = 'Roma'"), SQLITE_OK);
    QCOMPARE(CodeAt(Comuni, u"Roma"), "Z999");
    QCOMPARE(CodeAt(Comuni, u"Zungri"), "M204");

    Comuni.endReadTransaction();
    QCOMPARE(write("DELETE FROM Comuni WHERE COMU_DESCR >= 'R' COLLATE NOCASE"), SQLITE_OK);
    QCOMPARE(write("VACUUM"), SQLITE_OK);
    QCOMPARE(CodeAt(Comuni, u"Roma"), "(none)");
    QCOMPARE(CodeAt(Comuni, u"Airasca"), "A109");
    Comuni.endReadTransaction();
    Comuni.endReadTransaction();

    sqlite3_close(writer);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"Comuni.mdb"});
}

void TestMunicipalityStore::uncommittedChangesAreNeverShown_data() {
    QTest::addColumn<QString>("writerState");
    QTest::addColumn<QString>("seen");
    QTest::addColumn<QString>("atOpen");

    const QString hotJournal = "8 attempt to write a readonly database: a journal beside it holds "
                               "an unfinished change that only a program allowed to write the "
                               "file may roll back";
    QTest::newRow("writer holding RESERVED, its change in its cache") << "reserved"
                                                                      << "H501"
                                                                      << "no error";
    QTest::newRow("writer holding EXCLUSIVE, its change spilled into the file")
        << "spilled"
        << "5 database is locked"
        << "5 database is locked";
    QTest::newRow("writer crashed after spilling: a hot journal")
        << "crashed" << hotJournal << hotJournal;
}

// Another process changes the file without committing. A reader opened before and one opened
// after both see the committed row, or an error; neither writes a byte beside the file.
void TestMunicipalityStore::uncommittedChangesAreNeverShown() {
    QFETCH(QString, writerState);
    QFETCH(QString, seen);
    QFETCH(QString, atOpen);

    QVERIFY(openGood());
    const QString path = dir_->filePath("Comuni.mdb");
    const qint64 committedSize = QFileInfo(path).size();
    WriterProcess writer;
    QVERIFY(writer.start(path));
    if (writerState == u"reserved") {
        QCOMPARE(writer.run("BEGIN IMMEDIATE"), "ok");
        QCOMPARE(writer.run("UPDATE Comuni SET COMU_COD = 'Z999' WHERE COMU_DESCR = 'Roma'"), "ok");
    } else {
        // A cache of ten pages and a megabyte of new rows: the writer must spill them.
        QCOMPARE(writer.run("PRAGMA cache_size = 10"), "ok");
        QCOMPARE(writer.run("BEGIN"), "ok");
        QCOMPARE(writer.run("UPDATE Comuni SET COMU_COD = 'Z999' WHERE COMU_DESCR = 'Roma'"), "ok");
        QCOMPARE(writer.run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < 2000) INSERT INTO Comuni SELECT 'Roma ' || i, 'RM', "
                            "hex(randomblob(250)) FROM n"),
                 "ok");
        QVERIFY2(QFileInfo(path).size() > committedSize,
                 "the writer spilled nothing into the file");
        if (writerState == u"crashed") {
            writer.crash();
            QVERIFY(QFile::exists(path + "-journal"));
        }
    }
    const auto before = FolderState(dir_->path());

    QCOMPARE(CodeAt(Comuni, u"Roma"), seen);
    Comuni.endReadTransaction();
    auto opened = OpenInTime(QFile::encodeName(path).toStdString(), dir_->path());
    QVERIFY(opened);
    QCOMPARE(opened->failure.isEmpty() ? QString("no error") : opened->failure, atOpen);
    if (opened->cursor.isOpen()) {
        QCOMPARE(CodeAt(opened->cursor, u"Roma"), seen);
    }
    opened->cursor.close();
    QCOMPARE(FolderState(dir_->path()), before);

    // Once the writer has rolled back, the committed row shows again.
    if (writerState != u"crashed") {
        writer.quit();
        QCOMPARE(CodeAt(Comuni, u"Roma"), "H501");
        // No row of the writer's: after Roma comes Zungri.
        QCOMPARE(CodeAt(Comuni, u"Roma 1"), "M204");
    }
}

void TestMunicipalityStore::walFile_data() {
    QTest::addColumn<bool>("writerAlive");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("error");

    const QString walAlone = "14 unable to open database file: it is in WAL mode, and a reader "
                             "that writes nothing can read it only while its -wal and -shm files "
                             "lie beside it";
    QTest::newRow("committed frames, writer still connected") << true << ""
                                                              << "no error";
    QTest::newRow("committed frames, writer crashed") << false << ""
                                                      << "no error";
    QTest::newRow("committed frames, writer crashed, -shm gone") << false << "-shm" << walAlone;
    QTest::newRow("committed frames, writer crashed, -wal gone") << false << "-wal" << walAlone;
}

// Committed changes that wait in the -wal, not yet in the file itself, are read through it, and
// neither the -wal nor the -shm is touched; without them the file cannot be read safely.
void TestMunicipalityStore::walFile() {
    QFETCH(bool, writerAlive);
    QFETCH(QString, removed);
    QFETCH(QString, error);

    const QString path = dir_->filePath("Comuni.mdb");
    QVERIFY(MakeFixture("good", path));
    WriterProcess writer;
    QVERIFY(writer.start(path));
    QCOMPARE(writer.run("PRAGMA journal_mode = WAL"), "ok");
    QCOMPARE(writer.run("PRAGMA wal_autocheckpoint = 0"), "ok");
    QCOMPARE(writer.run("UPDATE Comuni SET COMU_COD = 'Z999' WHERE COMU_DESCR = 'Roma'"), "ok");
    if (!writerAlive) {
        writer.crash();
    }
    QVERIFY(QFile::exists(path + "-wal"));
    if (!removed.isEmpty()) {
        QVERIFY(QFile::remove(path + removed));
    }
    const auto before = FolderState(dir_->path());

    auto db = MunicipalityStore::open(ToU(path));
    QCOMPARE(ErrorOf(db), error);
    if (db) {
        auto cursor = db.value().openCursor(u"Comuni");
        QCOMPARE(ErrorOf(cursor), "no error");
        QVERIFY(cursor.value().setIndex(u"COMUNI2L").ok());
        QCOMPARE(CodeAt(cursor.value(), u"Roma"), "Z999");
        QCOMPARE(CodeAt(cursor.value(), u"Zungri"), "M204");
    }
    QCOMPARE(FolderState(dir_->path()), before);
}

void TestMunicipalityStore::statementWorkIsBounded_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<qint64>("budget");
    QTest::addColumn<QString>("seen");

    const QString tooMuch =
        "9 interrupted: one statement took more work than reading the directory ever needs";
    QTest::newRow("right index, small budget") << "good" << qint64(10000) << "H501";
    QTest::newRow("index on the province, usual budget")
        << "index on the province" << qint64(MunicipalityStore::StatementBudget) << "C4321";
    QTest::newRow("index on the province, small budget")
        << "index on the province" << qint64(10000) << tooMuch;
}

// A seek through an index that does not fit scans and sorts the whole table: with the budget
// smaller than that work it fails, as a hostile file's endless statement would, and the next
// statement has a budget of its own again.
void TestMunicipalityStore::statementWorkIsBounded() {
    QFETCH(QString, fixture);
    QFETCH(qint64, budget);
    QFETCH(QString, seen);

    const QString path = dir_->filePath("Comuni.mdb");
    QVERIFY(MakeFixture(fixture, path));
    auto db =
        MunicipalityStore::open(QFile::encodeName(path).toStdString(), {.statementBudget = budget});
    QCOMPARE(ErrorOf(db), "no error");
    auto cursor = db.value().openCursor(u"Comuni");
    QCOMPARE(ErrorOf(cursor), "no error");
    QVERIFY(cursor.value().setIndex(u"COMUNI2L").ok());
    const std::u16string key = fixture == u"good" ? u"Roma" : u"Comune 4321";
    QCOMPARE(CodeAt(cursor.value(), key), seen);
    QCOMPARE(CodeAt(cursor.value(), key), seen);
}

// A view may stand where the table should; a function that SQLite holds unsafe in a schema
// does not run from it.
void TestMunicipalityStore::schemaIsNotTrusted() {
    const QString path = dir_->filePath("Comuni.mdb");
    QVERIFY(makeDatabase(path, {"CREATE TABLE Rows (x TEXT)",
                                "CREATE VIEW Comuni AS SELECT json(x) AS COMU_DESCR, x AS "
                                "COMU_PROV, x AS COMU_COD FROM Rows"}));
    // Which functions count as unsafe differs between SQLite versions: ask this one.
    {
        sqlite3* probe = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &probe, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_db_config(probe, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        const int refused =
            sqlite3_exec(probe, "SELECT COMU_DESCR FROM Comuni", nullptr, nullptr, nullptr);
        sqlite3_close(probe);
        if (refused == SQLITE_OK) {
            QSKIP("this SQLite takes json() as safe in a schema");
        }
    }
    auto db = MunicipalityStore::open(ToU(path));
    QCOMPARE(ErrorOf(db), "no error");
    QCOMPARE(ErrorOf(db.value().openCursor(u"Comuni")), "1 unsafe use of json()");
}

QTEST_GUILESS_MAIN(TestMunicipalityStore)
#include "test_municipality_store.moc"
