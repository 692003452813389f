#include "fixture_files.h"
#include "writer_process.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// Every kind of run reads the directory file under the same rules: the window's population, the
// population italy and the tax code check each wait for a writer's lock, refuse a file too large,
// and say what is wrong with a file they cannot use.
namespace {

struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// The three runs that read a directory, each over the directory at path.
QStringList runOf(const QString& mode, const QString& path) {
    if (mode == u"count")
        return {"--directory", path, "--count", "3", "--seed", "1"};
    if (mode == u"italy")
        return {"--directory", path, "--population", "italy", "--count", "3", "--seed", "1"};
    return {"--directory", path, "--check", "RSSMRC77C05H501S"};
}

void startLarvanto(QProcess& process, const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LARVANTO_TODAY", "2026-06-15");
    process.setProcessEnvironment(environment);
    process.start(LARVANTO_PROGRAM, arguments);
}

Run finished(QProcess& process) {
    Run run;
    if (!process.waitForFinished(60'000))
        return run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

Run larvanto(const QStringList& arguments) {
    QProcess process;
    startLarvanto(process, arguments);
    return finished(process);
}

bool copyShipped(const QString& path) {
    QFile::remove(path);
    return QFile::copy(QStringLiteral(LARVANTO_DIRECTORY_FILE), path) &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// Whether the process holds path open: /proc/PID/fd names what each descriptor is.
bool holdsOpen(qint64 pid, const QString& path) {
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd :
         fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (fd.symLinkTarget() == target)
            return true;
    }
    return false;
}

// The file grown to that many pages of zeros, which take no room (a sparse file), and with no
// size in its header (bytes 28 to 31), so that SQLite counts its pages by the file's size.
bool growTo(const QString& path, quint32 pages) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(28) || file.write("\0\0\0\0", 4) != 4)
        return false;
    return file.resize(qint64{pages} * 4096);
}

} // namespace

class TestDirectoryRuns : public QObject {
    Q_OBJECT

private slots:
    void waitsForAWritersLock_data();
    void waitsForAWritersLock();
    void refusesAFileTooLarge_data();
    void refusesAFileTooLarge();
    void saysWhatIsWrong_data();
    void saysWhatIsWrong();

private:
    QTemporaryDir dir_;
};

void TestDirectoryRuns::waitsForAWritersLock_data() {
    QTest::addColumn<QString>("mode");
    QTest::newRow("the window's population") << "count";
    QTest::newRow("the population italy") << "italy";
    QTest::newRow("the tax code check") << "check";
}

// A writer holds the file's lock when the run opens it and lets go a moment later: the run waits
// for it, as long as a writer's commit takes, and its output is that of a file never locked.
void TestDirectoryRuns::waitsForAWritersLock() {
    QFETCH(QString, mode);
    const QString path = dir_.filePath("locked-" + mode);
    QVERIFY(copyShipped(path));
    const Run unlocked = larvanto(runOf(mode, path));
    QCOMPARE(unlocked.err, QByteArray());

    WriterProcess writer;
    QVERIFY(writer.start(path));
    QCOMPARE(writer.run("BEGIN EXCLUSIVE"), "ok");
    QProcess process;
    startLarvanto(process, runOf(mode, path));
    QVERIFY(process.waitForStarted());
    // Until the run has the file open, or has ended.
    const QDeadlineTimer deadline(30'000);
    while (process.state() == QProcess::Running && !holdsOpen(process.processId(), path) &&
           !deadline.hasExpired())
        QThread::msleep(1);
    QCOMPARE(writer.run("ROLLBACK"), "ok");
    const Run locked = finished(process);
    QCOMPARE(locked.err, QByteArray());
    QCOMPARE(locked.status, unlocked.status);
    QCOMPARE(locked.out, unlocked.out);
}

void TestDirectoryRuns::refusesAFileTooLarge_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<quint32>("pages"); // of 4,096 bytes
    QTest::addColumn<bool>("refused");
    for (const QString mode : {"count", "italy", "check"}) {
        QTest::addRow("%s, 256 MiB", qPrintable(mode)) << mode << quint32(65536) << false;
        QTest::addRow("%s, a page more", qPrintable(mode)) << mode << quint32(65537) << true;
    }
}

// One limit for every run: a file of more than 256 MiB, as SQLite counts its pages, is refused
// before any table is read.
void TestDirectoryRuns::refusesAFileTooLarge() {
    QFETCH(QString, mode);
    QFETCH(quint32, pages);
    QFETCH(bool, refused);
    const QString path = dir_.filePath(QStringLiteral("large-%1-%2").arg(mode).arg(pages));
    QVERIFY(copyShipped(path));
    QVERIFY(growTo(path, pages));
    const Run run = larvanto(runOf(mode, path));
    if (!refused) {
        QCOMPARE(run.err, QByteArray());
        return;
    }
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err, "larvanto: cannot use the directory " + QFile::encodeName(path) +
                          ": it is larger than 268435456 bytes\n");
}

void TestDirectoryRuns::saysWhatIsWrong_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("damage"); // SQL run on a copy of the shipped file
    QTest::addColumn<bool>("junkWal");       // a -wal of random bytes beside it
    QTest::addColumn<QString>("message");

    const QString generated =
        "column end of table Places is a generated column, worked out from others, not one "
        "that holds its values";
    const QStringList generatedEnd{
        "CREATE TABLE P (code, kind, name, province, \"begin\", \"end\" AS ('9999-12-31'))",
        "INSERT INTO P SELECT code, kind, name, province, \"begin\" FROM Places",
        "DROP TABLE Places", "ALTER TABLE P RENAME TO Places"};
    const QString junkWal = "unable to open database file: a file %1-wal lies beside it though it "
                            "is not in WAL mode: that log is not its own, and SQLite reads no "
                            "file past a log it cannot open";
    QTest::newRow("a Populations table of zeros")
        << "italy" << QStringList{"UPDATE Populations SET population = 0"} << false
        << "table Populations gives every municipality a population of 0";
    for (const QString mode : {"count", "italy", "check"}) {
        QTest::addRow("%s, a generated column end", qPrintable(mode))
            << mode << generatedEnd << false << generated;
        QTest::addRow("%s, a junk -wal beside a sound file", qPrintable(mode))
            << mode << QStringList{} << true << junkWal;
    }
}

// Files that cannot be used, each refused in one line that names what is wrong with it.
void TestDirectoryRuns::saysWhatIsWrong() {
    QFETCH(QString, mode);
    QFETCH(QStringList, damage);
    QFETCH(bool, junkWal);
    QFETCH(QString, message);
    const QString path = dir_.filePath(QString::number(qHash(QTest::currentDataTag())));
    QVERIFY(copyShipped(path));
    if (!damage.isEmpty())
        QVERIFY(makeDatabase(path, damage));
    if (junkWal)
        QVERIFY(makeFile(path + "-wal", randomBytes(5000, 27)));
    const Run run = larvanto(runOf(mode, path));
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(QString::fromUtf8(run.err),
             "larvanto: cannot use the directory " + path + ": " +
                 QString(message).replace("%1", QFileInfo(path).fileName()) + "\n");
    if (junkWal)
        QVERIFY(QFile::remove(path + "-wal"));
}

QTEST_GUILESS_MAIN(TestDirectoryRuns)
#include "test_directory_runs.moc"
