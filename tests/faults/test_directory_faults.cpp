#include "directory_files.h"
#include "fixture_files.h"
#include "running_window.h"

#include "ui/frmMain.h"
#include "ui/limited_line_edit.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>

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
        return copyShippedDirectory(path) && zeroFrom(path, shippedSize() / 2);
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
    case Damage::EmptyFields:
        return copyShippedDirectory(path) &&
               makeDatabase(path,
                            {"UPDATE Comuni SET COMU_PROV = '', COMU_COD = '' WHERE rowid % 2 = 0",
                             "UPDATE Comuni SET COMU_DESCR = '' WHERE rowid % 7 = 0"});
    }
    return false;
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

} // namespace

Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(Shows)

class TestDirectoryFaults : public QObject {
    Q_OBJECT

private slots:
    void damagedDirectory_data();
    void damagedDirectory();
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
    QTest::newRow("shipped file, second half zeroed")
        << Damage::SecondHalfZeroed << Shows::InLookups;
    QTest::newRow("NULL COMU_PROV in every row")
        << Damage::NullProvinceEverywhere << Shows::InLookups;
    QTest::newRow("NULL COMU_COD in every row") << Damage::NullCodeEverywhere << Shows::InLookups;
    QTest::newRow("NULL COMU_DESCR in a third of the rows")
        << Damage::NullNameInSomeRows << Shows::Nowhere;
    QTest::newRow("empty fields in half of the rows") << Damage::EmptyFields << Shows::Nowhere;
    QTest::newRow("table Comuni without rows") << Damage::NoRows << Shows::Nowhere;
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
    const QByteArray before = pathState(path);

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
    }
    const int generationsAtRest = window.generations();
    window.runEvents(2000);
    QCOMPARE(window.generations(), generationsAtRest);
    QCOMPARE(form.SendKeys.pending(), 0);
    QVERIFY(form.cmdElabora->isEnabled());

    if (shows == Shows::InLookups) {
        QVERIFY2(window.mostLookupFailuresInARow() > 0, "no lookup met the damage");
    } else if (shows == Shows::Nowhere) {
        QCOMPARE(window.mostLookupFailuresInARow(), 0);
    }
    QCOMPARE(window.boxes().size(), shows == Shows::AtStartUp ? 1 : 0);
    QCOMPARE(pathState(path), before);
}

QTEST_MAIN(TestDirectoryFaults)
#include "test_directory_faults.moc"
