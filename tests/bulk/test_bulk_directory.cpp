#include "bulk/bulk_directory.h"
#include "directory/directory_audit.h"
#include "fixture_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString table = "CREATE TABLE Comuni (COMU_DESCR TEXT, COMU_PROV TEXT, COMU_COD TEXT)";
const QString index = "CREATE INDEX COMUNI2L ON Comuni(COMU_DESCR COLLATE NOCASE)";

// A table and its index with the given rows (SQL value lists), then any further statements.
QStringList directoryWith(const QStringList& rows, const QStringList& more = {}) {
    QStringList statements{table, index};
    for (const QString& row : rows) {
        statements << "INSERT INTO Comuni VALUES (" + row + ")";
    }
    return statements + more;
}

const QString roma = "'Roma', 'RM', 'H501'";

const QString places = "CREATE TABLE Places (code TEXT, kind TEXT, name TEXT, province TEXT, "
                       "\"begin\" TEXT, \"end\" TEXT)";
QString placeRow(const QString& values) {
    return "INSERT INTO Places VALUES (" + values + ")";
}

QString fromU16(std::u16string_view text) {
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

int selector(QChar letter) {
    return int(QStringLiteral("abcdefghilmnopqrstuvz").indexOf(letter)) + 1;
}

} // namespace

class TestBulkDirectory : public QObject {
    Q_OBJECT

private slots:
    void unfitDirectory_data();
    void unfitDirectory();
    void auditStopsAtItsDeadline();
    void completion_data();
    void completion();
    void livesOfTheBirthplaces();

private:
    QTemporaryDir dir_;
};

void TestBulkDirectory::unfitDirectory_data() {
    QTest::addColumn<QStringList>("statements"); // empty: no file at all
    QTest::addColumn<QByteArray>("bytes");       // a plain file instead of a database
    QTest::addColumn<QString>("message");

    const QByteArray none;
    QTest::newRow("no file") << QStringList{} << none << "unable to open database file";
    QTest::newRow("random bytes") << QStringList{} << randomBytes(4096, 15)
                                  << "file is not a database";
    QTest::newRow("no table") << QStringList{"CREATE TABLE Province (PROV TEXT)"} << none
                              << "the directory has no table Comuni";
    QTest::newRow("a view") << QStringList{"CREATE TABLE Real (COMU_DESCR, COMU_PROV, COMU_COD)",
                                           "CREATE VIEW Comuni AS SELECT * FROM Real"}
                            << none << "Comuni is a view, not a table";
    QTest::newRow("a view that never ends")
        << QStringList{"CREATE VIEW Comuni AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                       "i + 1 FROM n) SELECT 'Roma' AS COMU_DESCR, 'RM' AS COMU_PROV, 'H501' AS "
                       "COMU_COD FROM n"}
        << none << "Comuni is a view, not a table";
    QTest::newRow("a virtual table")
        << QStringList{"CREATE VIRTUAL TABLE Comuni USING fts4(COMU_DESCR, COMU_PROV, COMU_COD)"}
        << none << "Comuni is a virtual table, not a table";
    QTest::newRow("a column missing")
        << QStringList{"CREATE TABLE Comuni (COMU_DESCR TEXT, COMU_COD TEXT)",
                       "INSERT INTO Comuni VALUES ('Roma', 'H501')"}
        << none << "table Comuni has no column COMU_PROV";
    QTest::newRow("no index") << QStringList{table, "INSERT INTO Comuni VALUES (" + roma + ")"}
                              << none << "table Comuni has no index COMUNI2L";
    QTest::newRow("no rows") << directoryWith({}) << none << "table Comuni holds no rows";
    QTest::newRow("too many rows")
        << directoryWith({}, {"INSERT INTO Comuni WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                              "SELECT i + 1 FROM n WHERE i < 100001) SELECT 'Roma' || i, 'RM', "
                              "'H501' FROM n"})
        << none << "table Comuni holds more than 100000 rows";
    QTest::newRow("NULL") << directoryWith({roma, "'Rho', 'MI', NULL"}) << none
                          << "row 2 of table Comuni: COMU_COD is NULL";
    QTest::newRow("bytes") << directoryWith({"'Rho', X'4D49', 'H264'"}) << none
                           << "row 1 of table Comuni: COMU_PROV holds bytes, not text";
    QTest::newRow("not UTF-8") << directoryWith({roma, "CAST(X'526FFF' AS TEXT), 'RM', 'H501'"})
                               << none << "row 2 of table Comuni: COMU_DESCR is not UTF-8 text";
    QTest::newRow("overlong UTF-8")
        << directoryWith({"CAST(X'52C1AF' AS TEXT), 'RM', 'H501'"}) << none
        << "row 1 of table Comuni: COMU_DESCR is not UTF-8 text";
    QTest::newRow("a surrogate in UTF-8")
        << directoryWith({"CAST(X'52EDA080' AS TEXT), 'RM', 'H501'"}) << none
        << "row 1 of table Comuni: COMU_DESCR is not UTF-8 text";
    QTest::newRow("a tab") << directoryWith({"'Ro' || char(9) || 'ma', 'RM', 'H501'"}) << none
                           << "row 1 of table Comuni: COMU_DESCR holds a control character";
    QTest::newRow("a line break in the code")
        << directoryWith({"'Roma', 'RM', 'H501' || char(10)"}) << none
        << "row 1 of table Comuni: COMU_COD holds a control character";
    QTest::newRow("a C1 control") << directoryWith({"'Ro' || char(133), 'RM', 'H501'"}) << none
                                  << "row 1 of table Comuni: COMU_DESCR holds a control character";
    QTest::newRow("empty") << directoryWith({"'Roma', '', 'H501'"}) << none
                           << "row 1 of table Comuni: COMU_PROV is empty";
    QTest::newRow("a long field") << directoryWith({"printf('%.*c', 257, 'a'), 'RM', 'H501'"})
                                  << none
                                  << "row 1 of table Comuni: COMU_DESCR is longer than 256 bytes";
    QTest::newRow("a huge value")
        << directoryWith({roma, "printf('%.*c', 3000000, 'a'), 'RM', 'H501'"}) << none
        << "row 2 of table Comuni holds a value larger than 1048576 bytes";
    QTest::newRow("no pair completes")
        << directoryWith({"'Jesolo', 'VE', 'C388'", "'Kurtatsch', 'BZ', 'L108'"}) << none
        << "no two letters complete to a name in table Comuni";
    QTest::newRow("a faulty place")
        << directoryWith({roma}, {places,
                                  placeRow("'H501', 'C', 'Roma', 'RM', '1871-02-03', "
                                           "'9999-12-31'"),
                                  placeRow("'H501', 'C', 'Roma', 'RM', '1871-02-30', "
                                           "'9999-12-31'")})
        << none << "row 2 of table Places: begin is not a date YYYY-MM-DD";
    QTest::newRow("no birthplace lived from 1940 to 2000")
        << directoryWith({roma, "'Rho', 'MI', 'H264'"},
                         {places, placeRow("'H501', 'C', 'Roma', 'RM', '2001-01-01', '9999-12-31'"),
                          placeRow("'H264', 'C', 'Rho', 'MI', '1861-03-17', '1940-01-01'")})
        << none
        << "no two letters complete to a birthplace that existed on a birth date from 1940 to "
           "2000 in table Places";
}

void TestBulkDirectory::unfitDirectory() {
    QFETCH(QStringList, statements);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QVERIFY(dir_.isValid());
    const QString path = dir_.filePath(QTest::currentDataTag());
    if (!statements.isEmpty()) {
        QVERIFY(makeDatabase(path, statements));
    } else if (!bytes.isEmpty()) {
        QVERIFY(makeFile(path, bytes));
    }
    const auto loaded = loadBirthplaces(QFile::encodeName(path).toStdString());
    const auto* error = std::get_if<std::string>(&loaded);
    QVERIFY(error);
    const QString got = QString::fromStdString(*error);
    QCOMPARE(got, "cannot use the directory " + path + ": " + message);
}

void TestBulkDirectory::auditStopsAtItsDeadline() {
    const QString path = dir_.filePath("deadline");
    QVERIFY(makeDatabase(path, directoryWith({}, {"INSERT INTO Comuni WITH RECURSIVE n(i) AS "
                                                  "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                                                  "i < 5000) SELECT 'Roma' || i, 'RM', 'H501' "
                                                  "FROM n"})));
    auto store = larvanto::MunicipalityStore::open(QFile::encodeName(path).toStdString());
    QVERIFY(store.ok());
    larvanto::DirectoryAudit audit;
    QVERIFY(audit.check(store.value()).ok());
    audit.timeLimit = std::chrono::milliseconds(0);
    const auto checked = audit.check(store.value());
    QVERIFY(!checked.ok());
    QCOMPARE(QString::fromStdString(checked.error().description),
             "reading table Comuni took longer than 0 ms");
}

void TestBulkDirectory::completion_data() {
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QString>("name"); // empty: no birthplace
    QTest::addColumn<QString>("code");

    QTest::newRow("a name in capitals") << "ro"
                                        << "ROMA"
                                        << "H501";
    QTest::newRow("the first of equal names, by rowid") << "re"
                                                        << "Re"
                                                        << "H203";
    QTest::newRow("the name is the two letters") << "zo"
                                                 << "Zo"
                                                 << "Z001";
    QTest::newRow("a name after the pair that does not start with it") << "rp"
                                                                       << ""
                                                                       << "";
    QTest::newRow("nothing at or after the pair") << "zz"
                                                  << ""
                                                  << "";
    QTest::newRow("an accented second letter is no match") << "ai"
                                                           << ""
                                                           << "";
    QTest::newRow("lower case in the directory") << "ma"
                                                 << "mascali"
                                                 << "F005";
    QTest::newRow("a code with spaces as stored") << "ab"
                                                  << "Abano Terme"
                                                  << " A001 ";
}

void TestBulkDirectory::completion() {
    QFETCH(QString, letters);
    QFETCH(QString, name);
    QFETCH(QString, code);
    const QString path = dir_.filePath("completion");
    if (!QFile::exists(path)) {
        QVERIFY(makeDatabase(path, directoryWith({
                                       "'ROMA', 'RM', 'H501'",
                                       "'Re', 'VB', 'H203'",
                                       "'RE', 'XX', 'X999'",
                                       "'Zo', 'ZZ', 'Z001'",
                                       "'Zollino', 'LE', 'M187'",
                                       "'Rubiera', 'RE', 'H628'",
                                       "'Aìra', 'EN', 'A098'",
                                       "'mascali', 'CT', 'F005'",
                                       "'Abano Terme', 'PD', ' A001 '",
                                   })));
    }
    const auto loaded = loadBirthplaces(QFile::encodeName(path).toStdString());
    const auto* birthplaces = std::get_if<BirthplaceTable>(&loaded);
    QVERIFY(birthplaces);
    const larvanto::MunicipalityRecord* record =
        birthplaces->at(selector(letters[0]), selector(letters[1]));
    if (name.isEmpty()) {
        QVERIFY(!record);
        return;
    }
    QVERIFY(record);
    QCOMPARE(fromU16(record->name), name);
    QCOMPARE(fromU16(record->code), code);
}

// Each birthplace has the lives its code has in table Places, the code taken as the tax code takes
// it; a directory without the table checks no date.
void TestBulkDirectory::livesOfTheBirthplaces() {
    const QString undated = dir_.filePath("undated");
    QVERIFY(makeDatabase(undated, directoryWith({roma, "'Rho', 'MI', ' H264 '"})));
    const auto withoutLives = loadBirthplaces(QFile::encodeName(undated).toStdString());
    const auto* unchecked = std::get_if<BirthplaceTable>(&withoutLives);
    QVERIFY(unchecked);
    QVERIFY(!unchecked->checksDates());
    QVERIFY(unchecked->existedOn(BirthplaceTable::pairIndex(selector('r'), selector('o')),
                                 DayKey(1700, 1, 1)));

    const QString dated = dir_.filePath("dated");
    QVERIFY(makeDatabase(
        dated,
        directoryWith({roma, "'Rho', 'MI', ' H264 '", "'Zollino', 'LE', 'M187'"},
                      {places, placeRow("'H264', 'C', 'Rho', 'MI', '1861-03-17', '1950-01-01'"),
                       placeRow("'H264', 'C', 'Rho', 'MI', '1960-01-01', '9999-12-31'"),
                       placeRow("'H501', 'C', 'Roma', 'RM', '1871-02-03', '9999-12-31'")})));
    const auto withLives = loadBirthplaces(QFile::encodeName(dated).toStdString());
    const auto* checked = std::get_if<BirthplaceTable>(&withLives);
    QVERIFY(checked);
    QVERIFY(checked->checksDates());
    const int ro = BirthplaceTable::pairIndex(selector('r'), selector('o'));
    const int rh = BirthplaceTable::pairIndex(selector('r'), selector('h'));
    const int zo = BirthplaceTable::pairIndex(selector('z'), selector('o'));
    QVERIFY(checked->existedOn(ro, DayKey(1940, 1, 1)));
    QVERIFY(!checked->existedOn(ro, DayKey(1871, 2, 2)));
    QVERIFY(checked->existedOn(rh, DayKey(1949, 12, 31)));
    QVERIFY(!checked->existedOn(rh, DayKey(1955, 6, 1)));
    QVERIFY(checked->existedOn(rh, DayKey(1960, 1, 1)));
    // Zollino has no row: it never existed.
    QVERIFY(!checked->existedOn(zo, DayKey(1980, 1, 1)));
}

QTEST_APPLESS_MAIN(TestBulkDirectory)
#include "test_bulk_directory.moc"
