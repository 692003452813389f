#include "directory_files.h"
#include "fixture_files.h"
#include "resting_person.h"
#include "running_window.h"
#include "writer_process.h"

#include "ui/frmMain.h"
#include "ui/limited_line_edit.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>

#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Damage {
    Missing,
    ZeroBytes,
    RandomBytes,
    TextFile,
    CutToHalf,
    CutTo100Bytes,
    SecondHalfZeroed,
    PlacesZeroed,
    PlaceWithoutADate,
    UnreachedPlaceWithoutADate,
    NoTable,
    NoIndex,
    OtherColumns,
    Folder,
    Unreadable,
    NoRows,
    NullProvinceEverywhere,
    NullCodeEverywhere,
    NullNameInSomeRows,
    EmptyFields,
    Fifo,
    HotJournal,
    WalModeAlone,
    OneLetterNamesOnly,
};

// Where the damage shows: at start-up as the one "FasMsg: " box, in the lookups as their error
// path, or nowhere, the program working on with what the file holds.
enum class Shows { AtStartUp, InLookups, Nowhere };

const char* const comuniTable =
    "CREATE TABLE Comuni (COMU_DESCR TEXT, COMU_PROV TEXT, COMU_COD TEXT)";
const char* const comuniIndex = "CREATE INDEX COMUNI2L ON Comuni(COMU_DESCR COLLATE NOCASE)";

// The shipped table refuses NULL: the same rows again in a table that takes it.
const QStringList allowingNulls = {
    "CREATE TABLE Relaxed (COMU_DESCR TEXT, COMU_PROV TEXT, COMU_COD TEXT)",
    "INSERT INTO Relaxed SELECT COMU_DESCR, COMU_PROV, COMU_COD FROM Comuni", "DROP TABLE Comuni",
    "ALTER TABLE Relaxed RENAME TO Comuni", comuniIndex};

qint64 shippedSize() {
    return QFileInfo(shippedDirectoryFile()).size();
}

bool makeDamaged(Damage damage, const QString& path) {
    switch (damage) {
    case Damage::Missing:
        return true;
    case Damage::ZeroBytes:
        return makeFile(path, {});
    case Damage::RandomBytes:
        return makeFile(path, randomBytes(4096, 1977));
    case Damage::TextFile:
        return makeFile(path, "COMU_DESCR;COMU_PROV;COMU_COD\nRoma;RM;H501\nMilano;MI;F205\n");
    case Damage::CutToHalf:
        return copyShippedDirectory(path) && cutFile(path, shippedSize() / 2);
    case Damage::CutTo100Bytes:
        return copyShippedDirectory(path) && cutFile(path, 100);
    case Damage::SecondHalfZeroed:
        // The places' lives take the second half of the shipped file: without them, the half
        // zeroed is that of the type-ahead's table and index.
        return copyShippedDirectory(path) && makeDatabase(path, {"DROP TABLE Places", "VACUUM"}) &&
               zeroFrom(path, QFileInfo(path).size() / 2);
    case Damage::PlacesZeroed:
        return copyShippedDirectory(path) && zeroFrom(path, shippedSize() / 2);
    case Damage::PlaceWithoutADate:
        return copyShippedDirectory(path) &&
               makeDatabase(path, {"UPDATE Places SET \"end\" = '' WHERE code = 'A001'"});
    case Damage::UnreachedPlaceWithoutADate:
        // Roma: no two letters complete to it, so the window never reads its row.
        return copyShippedDirectory(path) &&
               makeDatabase(path, {"UPDATE Places SET \"end\" = '' WHERE code = 'H501'"});
    case Damage::NoTable:
        return makeDatabase(path, {"CREATE TABLE Province (PROV TEXT)"});
    case Damage::NoIndex:
        return copyShippedDirectory(path) && makeDatabase(path, {"DROP INDEX COMUNI2L", "VACUUM"});
    case Damage::OtherColumns:
        return makeDatabase(path, {"CREATE TABLE Comuni (NOME TEXT, PROV TEXT, CODICE TEXT)",
                                   "INSERT INTO Comuni VALUES ('Roma', 'RM', 'H501')",
                                   "CREATE INDEX COMUNI2L ON Comuni(NOME COLLATE NOCASE)"});
    case Damage::Folder:
        return QDir().mkdir(path) && makeFile(path + QStringLiteral("/inside"), "x");
    case Damage::Unreadable:
        return copyShippedDirectory(path) && QFile::setPermissions(path, {});
    case Damage::NoRows:
        return makeDatabase(path, {comuniTable, comuniIndex});
    case Damage::NullProvinceEverywhere:
        return copyShippedDirectory(path) &&
               makeDatabase(path,
                            allowingNulls + QStringList{"UPDATE Comuni SET COMU_PROV = NULL"});
    case Damage::NullCodeEverywhere:
        return copyShippedDirectory(path) &&
               makeDatabase(path, allowingNulls + QStringList{"UPDATE Comuni SET COMU_COD = NULL"});
    case Damage::NullNameInSomeRows:
        return copyShippedDirectory(path) &&
               makeDatabase(path, allowingNulls + QStringList{"UPDATE Comuni SET COMU_DESCR = NULL "
                                                              "WHERE rowid % 3 = 0"});
    case Damage::Fifo:
        return mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case Damage::HotJournal: {
        WriterProcess writer;
        const bool spilled = copyShippedDirectory(path) && spillUncommittedChange(writer, path);
        writer.crash();
        return spilled && QFile::exists(path + QStringLiteral("-journal"));
    }
    case Damage::WalModeAlone:
        // Closing the last connection removes the -wal and the -shm.
        return copyShippedDirectory(path) && makeDatabase(path, {"PRAGMA journal_mode=WAL"}) &&
               !QFile::exists(path + QStringLiteral("-wal"));
    case Damage::OneLetterNamesOnly: {
        // Every letter alone is a name, so every first letter hits and every pair misses.
        QStringList statements{comuniTable, comuniIndex};
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            statements << QStringLiteral("INSERT INTO Comuni VALUES ('%1', 'XX', '%1000')")
                              .arg(QLatin1Char(letter));
        }
        return makeDatabase(path, statements);
    }
    case Damage::EmptyFields:
        return copyShippedDirectory(path) &&
               makeDatabase(path,
                            {"UPDATE Comuni SET COMU_PROV = '', COMU_COD = '' WHERE rowid % 2 = 0",
                             "UPDATE Comuni SET COMU_DESCR = '' WHERE rowid % 7 = 0"});
    }
    return false;
}

// Every box of the person as the window shows it.
QString shownPerson(const frmMain& form) {
    QStringList boxes;
    for (const TextBox* box :
         {form.txtCognome, form.txtNome, form.txtDataNascita, static_cast<TextBox*>(form.txtComune),
          form.txtProvincia, form.txtcell, form.txthome, form.txtCodiceFiscale}) {
        boxes << box->text();
    }
    return boxes.join(u" | ");
}

// A run of misses may chain a few dozen generations before a birthplace completes; an endless
// regeneration starts one at every watchdog tick and never comes to rest.
constexpr int RestTimeoutMs = 10000;
// A directory that cannot be used fails every lookup alike, so a few presses show all there is.
// An open one fails only some, and whether the failures feed on each other depends on the letters
// and on how the timers fall between the keys: give it many presses.
constexpr int PressesWithoutDirectory = 5;
constexpr int PressesWithDirectory = 40;
// Fixed letters; what still varies between runs is how the timers fall between the keys.
constexpr std::uint64_t Seed = 1977;

// What the file is made to suffer while the program runs, between two presses.
enum class LaterDamage {
    CutToHalf,
    HalfTheRowsDeletedAndVacuumed,
    OverwrittenWithRandomBytes,
    CrashedWriterLeftAHotJournal,
    WriterHoldsItsLock,
};

// How the presses after the damage rest: whole persons only, incomplete ones only, or either.
enum class Rests { Whole, Incomplete, Either };

constexpr int PressesBeforeDamage = 3;
constexpr int PressesAfterDamage = 10;

} // namespace

Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(Shows)
Q_DECLARE_METATYPE(LaterDamage)
Q_DECLARE_METATYPE(Rests)

class TestDirectoryFaults : public QObject {
    Q_OBJECT

private slots:
    void damagedDirectory_data();
    void damagedDirectory();
    void damagedWhileRunning_data();
    void damagedWhileRunning();
};

void TestDirectoryFaults::damagedDirectory_data() {
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<Shows>("shows");

    QTest::newRow("missing") << Damage::Missing << Shows::AtStartUp;
    QTest::newRow("0 bytes") << Damage::ZeroBytes << Shows::AtStartUp;
    QTest::newRow("4 KiB of random bytes") << Damage::RandomBytes << Shows::AtStartUp;
    QTest::newRow("a text file") << Damage::TextFile << Shows::AtStartUp;
    QTest::newRow("shipped file cut to half") << Damage::CutToHalf << Shows::AtStartUp;
    QTest::newRow("shipped file cut to 100 bytes") << Damage::CutTo100Bytes << Shows::AtStartUp;
    QTest::newRow("no table Comuni") << Damage::NoTable << Shows::AtStartUp;
    QTest::newRow("no index COMUNI2L") << Damage::NoIndex << Shows::AtStartUp;
    QTest::newRow("table Comuni with other columns") << Damage::OtherColumns << Shows::AtStartUp;
    QTest::newRow("a folder of that name") << Damage::Folder << Shows::AtStartUp;
    QTest::newRow("a file the user may not read") << Damage::Unreadable << Shows::AtStartUp;
    QTest::newRow("shipped file without its places, second half zeroed")
        << Damage::SecondHalfZeroed << Shows::InLookups;
    QTest::newRow("shipped file, its places zeroed") << Damage::PlacesZeroed << Shows::AtStartUp;
    QTest::newRow("a place whose end is empty") << Damage::PlaceWithoutADate << Shows::AtStartUp;
    QTest::newRow("a place the letters never reach, its end empty")
        << Damage::UnreachedPlaceWithoutADate << Shows::Nowhere;
    QTest::newRow("NULL COMU_PROV in every row")
        << Damage::NullProvinceEverywhere << Shows::InLookups;
    QTest::newRow("NULL COMU_COD in every row") << Damage::NullCodeEverywhere << Shows::InLookups;
    QTest::newRow("NULL COMU_DESCR in a third of the rows")
        << Damage::NullNameInSomeRows << Shows::Nowhere;
    QTest::newRow("empty fields in half of the rows") << Damage::EmptyFields << Shows::Nowhere;
    QTest::newRow("table Comuni without rows") << Damage::NoRows << Shows::Nowhere;
    QTest::newRow("only one-letter names: every pair misses")
        << Damage::OneLetterNamesOnly << Shows::Nowhere;
    QTest::newRow("a FIFO of that name") << Damage::Fifo << Shows::AtStartUp;
    QTest::newRow("shipped file with a crashed writer's hot journal")
        << Damage::HotJournal << Shows::AtStartUp;
    QTest::newRow("shipped file in WAL mode without its -wal and -shm")
        << Damage::WalModeAlone << Shows::AtStartUp;
}

void TestDirectoryFaults::damagedDirectory() {
    QFETCH(Damage, damage);
    QFETCH(Shows, shows);
    if (damage == Damage::Unreadable && geteuid() == 0) {
        QSKIP("running as root, which reads a file of mode 000 all the same");
    }

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Comuni.mdb"));
    QVERIFY(makeDamaged(damage, path));
    // Reading a FIFO would wait for a writer.
    const bool fifo = damage == Damage::Fifo;
    const QByteArray before = fifo ? QByteArray("FIFO") : pathState(path);
    const QStringList entries =
        QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // A plain reader would make a -wal and a -shm beside a WAL-mode file: the program, with
    // nothing to read, then rests on incomplete persons only.
    const QMultiHash<QString, Municipality> rows = fifo || damage == Damage::WalModeAlone
                                                       ? QMultiHash<QString, Municipality>()
                                                       : readComuni(path);

    RunningWindow window(folder.path(), Seed);
    frmMain& form = window.form();
    if (shows == Shows::AtStartUp) {
        QCOMPARE(window.boxes().size(), 1);
        QVERIFY2(window.boxes().first().text.startsWith(QLatin1String("FasMsg: ")),
                 qPrintable(window.boxes().first().text));
    } else {
        QCOMPARE(window.boxes().size(), 0);
    }

    const int presses = shows == Shows::AtStartUp ? PressesWithoutDirectory : PressesWithDirectory;
    for (int press = 1; press <= presses; ++press) {
        const int generationsBefore = window.generations();
        window.pressEnter();
        QVERIFY2(window.waitForRest(RestTimeoutMs),
                 qPrintable(QStringLiteral("press %1: no rest after %2 generations in %3 s")
                                .arg(press)
                                .arg(window.generations() - generationsBefore)
                                .arg(RestTimeoutMs / 1000)));
        // Without a directory nothing regenerates, so the letters of the press reach the box.
        // With one that opens but finds nothing usable, misses and failures regenerate within
        // one loading indicator, and its last tick may lock the box before the last letters.
        if (shows == Shows::AtStartUp) {
            QVERIFY2(!form.txtComune->text().isEmpty(),
                     qPrintable(
                         QStringLiteral("press %1: rest with an empty birthplace box").arg(press)));
        }
        const QString fault = restingPersonFault(form, rows);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("press %1: %2").arg(press).arg(fault)));
    }
    // At rest the person stays as shown: nothing regenerates by itself.
    const QString resting = shownPerson(form);
    window.runEvents(2000);
    QCOMPARE(shownPerson(form), resting);
    QVERIFY(window.atRest());
    QVERIFY(form.cmdElabora->isEnabled());

    if (shows == Shows::InLookups) {
        QVERIFY2(window.mostLookupFailuresInARow() > 0, "no lookup met the damage");
    } else if (shows == Shows::Nowhere) {
        QCOMPARE(window.mostLookupFailuresInARow(), 0);
    }
    QCOMPARE(window.boxes().size(), shows == Shows::AtStartUp ? 1 : 0);
    if (!fifo) {
        QCOMPARE(pathState(path), before);
    }
    QCOMPARE(QDir(folder.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             entries);
}

void TestDirectoryFaults::damagedWhileRunning_data() {
    QTest::addColumn<LaterDamage>("damage");
    QTest::addColumn<Rests>("rests");

    QTest::newRow("cut to half") << LaterDamage::CutToHalf << Rests::Either;
    QTest::newRow("half the rows deleted, then VACUUM")
        << LaterDamage::HalfTheRowsDeletedAndVacuumed << Rests::Whole;
    QTest::newRow("overwritten with random bytes")
        << LaterDamage::OverwrittenWithRandomBytes << Rests::Incomplete;
    QTest::newRow("a writer crashed, leaving a hot journal")
        << LaterDamage::CrashedWriterLeftAHotJournal << Rests::Incomplete;
    QTest::newRow("a writer holds its lock over a spilled change")
        << LaterDamage::WriterHoldsItsLock << Rests::Incomplete;
}

// The directory opened well, then changes under the running program. Each later press rests on a
// whole person of the file as it was committed, before or after the change, or on a person
// visibly incomplete: never on a new name beside an earlier birthplace's province and code.
void TestDirectoryFaults::damagedWhileRunning() {
    QFETCH(LaterDamage, damage);
    QFETCH(Rests, rests);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Comuni.mdb"));
    QVERIFY(copyShippedDirectory(path));
    const QMultiHash<QString, Municipality> rowsBefore = readComuni(path);
    QVERIFY(!rowsBefore.isEmpty());

    RunningWindow window(folder.path(), Seed);
    frmMain& form = window.form();
    QCOMPARE(window.boxes().size(), 0);
    for (int press = 1; press <= PressesBeforeDamage; ++press) {
        window.pressEnter();
        QVERIFY(window.waitForRest(RestTimeoutMs));
        bool whole = false;
        const QString fault = restingPersonFault(form, rowsBefore, &whole);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY(whole);
    }

    WriterProcess writer;
    switch (damage) {
    case LaterDamage::CutToHalf:
        QVERIFY(cutFile(path, QFileInfo(path).size() / 2));
        break;
    case LaterDamage::HalfTheRowsDeletedAndVacuumed:
        QVERIFY(makeDatabase(path, {"DELETE FROM Comuni WHERE rowid % 2 = 0", "VACUUM"}));
        break;
    case LaterDamage::OverwrittenWithRandomBytes:
        QVERIFY(overwriteWithRandomBytes(path, 1977));
        break;
    case LaterDamage::CrashedWriterLeftAHotJournal:
        QVERIFY(spillUncommittedChange(writer, path));
        writer.crash();
        break;
    case LaterDamage::WriterHoldsItsLock:
        QVERIFY(spillUncommittedChange(writer, path));
        break;
    }
    // Rows committed now; while a writer holds its lock, nothing can be read.
    QMultiHash<QString, Municipality> rows = readComuni(path);
    if (damage == LaterDamage::CutToHalf) {
        // A page read before the cut may still serve from the cache: it was committed.
        rows.unite(rowsBefore);
    }
    if (damage == LaterDamage::HalfTheRowsDeletedAndVacuumed) {
        QVERIFY(rows.size() < rowsBefore.size() * 2 / 3);
    }
    const QStringList entries =
        QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

    int wholePersons = 0;
    for (int press = 1; press <= PressesAfterDamage; ++press) {
        window.pressEnter();
        QVERIFY2(window.waitForRest(RestTimeoutMs),
                 qPrintable(QStringLiteral("press %1 does not rest").arg(press)));
        bool whole = false;
        const QString fault = restingPersonFault(form, rows, &whole);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("press %1: %2").arg(press).arg(fault)));
        wholePersons += whole ? 1 : 0;
    }
    if (rests == Rests::Whole) {
        QCOMPARE(wholePersons, PressesAfterDamage);
    } else if (rests == Rests::Incomplete) {
        QCOMPARE(wholePersons, 0);
    }
    QCOMPARE(window.boxes().size(), 0);
    QCOMPARE(QDir(folder.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             entries);

    // Once the writer has let go, without committing, the next presses read the file again.
    if (damage == LaterDamage::WriterHoldsItsLock) {
        writer.quit();
        for (int press = 1; press <= PressesBeforeDamage; ++press) {
            window.pressEnter();
            QVERIFY(window.waitForRest(RestTimeoutMs));
            bool whole = false;
            const QString fault = restingPersonFault(form, rowsBefore, &whole);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            QVERIFY(whole);
        }
    }
}

QTEST_MAIN(TestDirectoryFaults)
#include "test_directory_faults.moc"
