/*
 * Checks how a directory database is opened, audited and turned into the table of birthplaces that
 * two letters select. Most tests follow one path: SQL statements build a small SQLite file in a
 * shared temporary directory, the loader reads it, and the variant it returns is either a table or
 * a refusal whose text is compared. The audit limits are tested one layer lower, on the store and
 * the audit themselves, where they can be set. Another test sets a writer against an open run to
 * see that check and read share one snapshot. The last asks on which dates a birthplace existed.
 */
#include "directory/directory_audit.h"
#include "fixture_files.h"
#include "generator/birthplace_source.h"
#include "writer_process.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString table = "CREATE TABLE Comuni (COMU_DESCR TEXT, COMU_PROV TEXT, COMU_COD TEXT)";
// NOCASE folds ASCII letters alone. The completion rows lean on this: "ro" finds ROMA, while "ai"
// does not find Aìra.
const QString index = "CREATE INDEX COMUNI2L ON Comuni(COMU_DESCR COLLATE NOCASE)";

// A table and its index with the given rows (SQL value lists), then any further statements.
QStringList directoryWith(const QStringList& rows, const QStringList& more = {}) {
    // Rows go in one by one in list order, so the first gets rowid 1, the second rowid 2; the
    // messages' "row 2" counts on it. Each row is pasted in as raw SQL, which lets a test write
    // NULL, a blob or char(9) in place of a quoted string. The further statements come last and
    // can rely on the table and its index being there.
    QStringList statements{table, index};
    for (const QString& row : rows) {
        statements << "INSERT INTO Comuni VALUES (" + row + ")";
    }
    return statements + more;
}

// A sound row. Placed before a faulty one, it makes the audit pass over row 1 and name row 2.
const QString roma = "'Roma', 'RM', 'H501'";

// A damaged index: table Comuni holds rows, while its index COMUNI2L, on indexColumns, is in truth
// built over copies (the same rowids), as if bytes of the index's pages had changed.
QStringList directoryWithIndexOver(const QStringList& rows, const QStringList& copies,
                                   const QString& indexColumns) {
    // Both tables are filled in list order, so the nth copy has the rowid of the nth row. Keep the
    // two lists equal in length and order, or an index entry would lead to another row or to none.
    QStringList statements{table, "CREATE TABLE Copies (COMU_DESCR TEXT, COMU_PROV TEXT, "
                                  "COMU_COD TEXT)"};
    for (const QString& row : rows) {
        statements << "INSERT INTO Comuni VALUES (" + row + ")";
    }
    for (const QString& copy : copies) {
        statements << "INSERT INTO Copies VALUES (" + copy + ")";
    }
    // Both indexes have the same columns, so their entries have the same shape and one tree can
    // stand in for the other. The update leaves the SQL of COMUNI2L alone and changes just the
    // page where its tree starts. writable_schema has to be on first: SQLite refuses a plain
    // UPDATE of sqlite_master. A connection that opens the file afterwards takes the new root page
    // from the schema.
    return statements + QStringList{
                            "CREATE INDEX COMUNI2L ON Comuni(" + indexColumns + ")",
                            "CREATE INDEX CopiesIndex ON Copies(" + indexColumns + ")",
                            "PRAGMA writable_schema = ON",
                            "UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM "
                            "sqlite_master WHERE name = 'CopiesIndex') WHERE name = 'COMUNI2L'",
                        };
}

// begin and end are SQL keywords, hence the quotes around these two column names.
const QString places = "CREATE TABLE Places (code TEXT, kind TEXT, name TEXT, province TEXT, "
                       "\"begin\" TEXT, \"end\" TEXT)";
QString placeRow(const QString& values) {
    return "INSERT INTO Places VALUES (" + values + ")";
}

QString fromU16(std::u16string_view text) {
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// The 1-based place of a letter in the 21-letter alphabet, which has no j, k, w, x or y: 'a' gives
// 1, 'o' 13, 'r' 16, 'z' 21. A capital or a letter outside the alphabet gives 0, which selects
// nothing, so pass lower case.
int selector(QChar letter) {
    return int(QStringLiteral("abcdefghilmnopqrstuvz").indexOf(letter)) + 1;
}

} // namespace

// Qt Test runs the private slots as tests; a slot whose name ends in _data fills the table of rows
// for the slot it is named after, which then runs once per row.
class TestBirthplaceSource : public QObject {
    Q_OBJECT

private slots:
    void unfitDirectory_data();
    void unfitDirectory();
    void auditLimits_data();
    void auditLimits();
    void completion_data();
    void completion();
    void oneSnapshot_data();
    void oneSnapshot();
    void livesOfTheBirthplaces();

private:
    // One directory for the whole run. Files stay between data rows, which lets a test build its
    // database at its first row and reuse it, but also means that tests must not share a file
    // name.
    QTemporaryDir dir_;
};

// The message column holds what follows the common head "cannot use the directory <path>: ". A
// row's tag is also the name of its file, so tags must be unique and hold no slash.
void TestBirthplaceSource::unfitDirectory_data() {
    QTest::addColumn<QStringList>("statements"); // empty: no file at all
    QTest::addColumn<QByteArray>("bytes");       // a plain file instead of a database
    QTest::addColumn<QString>("message");

    const QByteArray none;
    QTest::newRow("no file") << QStringList{} << none << "unable to open database file";
    QTest::newRow("random bytes") << QStringList{} << randomBytes(4096, 15)
                                  << "file is not a database";
    QTest::newRow("no table") << QStringList{"CREATE TABLE Province (PROV TEXT)"} << none
                              << "the directory has no table Comuni";
    // The view has all three columns, so its kind is the one thing to refuse.
    QTest::newRow("a view") << QStringList{"CREATE TABLE Real (COMU_DESCR, COMU_PROV, COMU_COD)",
                                           "CREATE VIEW Comuni AS SELECT * FROM Real"}
                            << none << "Comuni is a view, not a table";
    // The recursion has no end condition: counting or scanning this view would not finish. The
    // refusal therefore has to come from the schema, before a row is read.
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
    // The recursion yields 1 to 100001, one row past the limit.
    QTest::newRow("too many rows")
        << directoryWith({}, {"INSERT INTO Comuni WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                              "SELECT i + 1 FROM n WHERE i < 100001) SELECT 'Roma' || i, 'RM', "
                              "'H501' FROM n"})
        << none << "table Comuni holds more than 100000 rows";
    QTest::newRow("NULL") << directoryWith({roma, "'Rho', 'MI', NULL"}) << none
                          << "row 2 of table Comuni: COMU_COD is NULL";
    // X'4D49' is the ASCII for "MI": the bytes would do as text, but SQLite keeps a blob as a blob
    // even in a TEXT column.
    QTest::newRow("bytes") << directoryWith({"'Rho', X'4D49', 'H264'"}) << none
                           << "row 1 of table Comuni: COMU_PROV holds bytes, not text";
    // The bytes are 'R', 'o' and 0xFF, a byte that occurs nowhere in UTF-8. The cast marks them as
    // text without checking them.
    QTest::newRow("not UTF-8") << directoryWith({roma, "CAST(X'526FFF' AS TEXT), 'RM', 'H501'"})
                               << none << "row 2 of table Comuni: COMU_DESCR is not UTF-8 text";
    // C1 AF is 'o' (0x6F) spread over two bytes: 1 * 64 + 0x2F = 0x6F. A lenient decoder would
    // read "Ro"; strict UTF-8 allows just the shortest form.
    QTest::newRow("overlong UTF-8")
        << directoryWith({"CAST(X'52C1AF' AS TEXT), 'RM', 'H501'"}) << none
        << "row 1 of table Comuni: COMU_DESCR is not UTF-8 text";
    // ED A0 80 decodes to U+D800, half of a UTF-16 pair, which UTF-8 may not encode.
    QTest::newRow("a surrogate in UTF-8")
        << directoryWith({"CAST(X'52EDA080' AS TEXT), 'RM', 'H501'"}) << none
        << "row 1 of table Comuni: COMU_DESCR is not UTF-8 text";
    QTest::newRow("a tab") << directoryWith({"'Ro' || char(9) || 'ma', 'RM', 'H501'"}) << none
                           << "row 1 of table Comuni: COMU_DESCR holds a control character";
    QTest::newRow("a line break in the code")
        << directoryWith({"'Roma', 'RM', 'H501' || char(10)"}) << none
        << "row 1 of table Comuni: COMU_COD holds a control character";
    QTest::newRow("a DEL") << directoryWith({"'Ro' || char(127), 'RM', 'H501'"}) << none
                           << "row 1 of table Comuni: COMU_DESCR holds a control character";
    // char(133) is U+0085, stored as the two bytes C2 85. A test for single bytes below 0x20 would
    // miss it, so the check has to look at code points.
    QTest::newRow("a C1 control") << directoryWith({"'Ro' || char(133), 'RM', 'H501'"}) << none
                                  << "row 1 of table Comuni: COMU_DESCR holds a control character";
    QTest::newRow("empty") << directoryWith({"'Roma', '', 'H501'"}) << none
                           << "row 1 of table Comuni: COMU_PROV is empty";
    // In SQLite's printf a precision on %c repeats the character, here 257 times: one byte over
    // the limit.
    QTest::newRow("a long field") << directoryWith({"printf('%.*c', 257, 'a'), 'RM', 'H501'"})
                                  << none
                                  << "row 1 of table Comuni: COMU_DESCR is longer than 256 bytes";
    // Far above the limit for a single value, so the message names the row but, unlike the field
    // checks, no column.
    QTest::newRow("a huge value")
        << directoryWith({roma, "printf('%.*c', 3000000, 'a'), 'RM', 'H501'"}) << none
        << "row 2 of table Comuni holds a value larger than 1048576 bytes";
    // The tax code takes the code trimmed, so anything but a letter and three digits would make
    // a tax code of another length or of another form.
    const QStringList codes = {"'   '",   "'h501'", "'H50'",
                               "'H5011'", "'1501'", "'H5O1'",
                               "'H 501'", "'Ä501'", "printf('%.*c', 256, 'A')"};
    for (const QString& code : codes) {
        // The refusal quotes the code as stored, spaces included, so the SQL quotes are cut off:
        // "'h501'" is shown as h501. The printf entry has no quotes to cut; its value is 256
        // letters A, which just fits the field limit and so is refused for its form, not its
        // length.
        QString shown = code.startsWith('\'') ? code.mid(1, code.size() - 2) : QString(256, 'A');
        QTest::newRow(qPrintable("the code " + code))
            << directoryWith({roma, "'Rho', 'MI', " + code}) << none
            << "row 2 of table Comuni: the cadastral code \"" + shown +
                   "\" is not a letter and three digits";
    }
    // The seek reads each field that the index holds from the index's copy.
    QTest::newRow("a line break in the index's copy of a name")
        << directoryWithIndexOver({roma, "'Milano', 'MI', 'F205'"},
                                  {roma, "'Mi' || char(10) || 'lano', 'MI', 'F205'"},
                                  "COMU_DESCR COLLATE NOCASE")
        << none << "entry 1 of index COMUNI2L: COMU_DESCR holds a control character";
    // With COMU_COD in the index, the code too has a copy there. Table row 2 is sound, so checking
    // the rows alone would accept this file. The message says entry 1 because entries count in
    // index order, where Milano comes before Roma.
    QTest::newRow("a tab in the index's copy of a code")
        << directoryWithIndexOver({roma, "'Milano', 'MI', 'F205'"},
                                  {roma, "'Milano', 'MI', 'F2' || char(9) || '5'"},
                                  "COMU_DESCR COLLATE NOCASE, COMU_COD")
        << none << "entry 1 of index COMUNI2L: COMU_COD holds a control character";
    // Both rows are sound, but J and K are not among the 21 letters, so no pair can reach them.
    QTest::newRow("no pair completes")
        << directoryWith({"'Jesolo', 'VE', 'C388'", "'Kurtatsch', 'BZ', 'L108'"}) << none
        << "no two letters complete to a name in table Comuni";
    // 1871 had no 30 February: the date has the right form but does not exist. The row before it,
    // for the same code, is sound.
    QTest::newRow("a faulty place")
        << directoryWith({roma}, {places,
                                  placeRow("'H501', 'C', 'Roma', 'RM', '1871-02-03', "
                                           "'9999-12-31'"),
                                  placeRow("'H501', 'C', 'Roma', 'RM', '1871-02-30', "
                                           "'9999-12-31'")})
        << none << "a row of code H501 of table Places: begin is not a date YYYY-MM-DD";
    // Both places miss the range by a boundary. Roma begins in 2001, and Rho ends on 1940-01-01,
    // which counts as the first day it is gone, so its last day is 1939-12-31.
    QTest::newRow("no birthplace lived from 1940 to 2000")
        << directoryWith({roma, "'Rho', 'MI', 'H264'"},
                         {places, placeRow("'H501', 'C', 'Roma', 'RM', '2001-01-01', '9999-12-31'"),
                          placeRow("'H264', 'C', 'Rho', 'MI', '1861-03-17', '1940-01-01'")})
        << none
        << "no two letters complete to a birthplace that existed on a birth date from 1940 to "
           "2000 in table Places";
}

void TestBirthplaceSource::unfitDirectory() {
    QFETCH(QStringList, statements);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QVERIFY(dir_.isValid());
    const QString path = dir_.filePath(QTest::currentDataTag());
    // With neither statements nor bytes nothing is created, and the loader gets a path where there
    // is no file.
    if (!statements.isEmpty()) {
        QVERIFY(makeDatabase(path, statements));
    } else if (!bytes.isEmpty()) {
        QVERIFY(makeFile(path, bytes));
    }
    const auto loaded = loadBirthplaces(QFile::encodeName(path).toStdString());
    const auto* error = std::get_if<std::string>(&loaded);
    QVERIFY(error);
    const QString got = QString::fromStdString(*error);
    // The whole text is compared, so a missing path or a stray second line would fail too.
    QCOMPARE(got, "cannot use the directory " + path + ": " + message);
}

void TestBirthplaceSource::auditLimits_data() {
    QTest::addColumn<qint64>("maxRows");
    QTest::addColumn<qint64>("bytesUnderSize"); // maxFileBytes is the file's size less this
    QTest::addColumn<qint64>("statementBudget");
    QTest::addColumn<QString>("message"); // empty: accepted

    // Each row after the first tightens one limit on the same file of 5000 rows and leaves the
    // others where the first row passes, so the message can come from that limit alone.
    const qint64 budget = larvanto::MunicipalityStore::StatementBudget;
    QTest::newRow("within every limit") << qint64(5000) << qint64(0) << budget << "";
    QTest::newRow("one row too many")
        << qint64(4999) << qint64(0) << budget << "table Comuni holds more than 4999 rows";
    QTest::newRow("one byte too large")
        << qint64(5000) << qint64(1) << budget << "it is larger than %1 bytes";
    // 10,000 steps are two per row, too few to scan 5000 rows.
    QTest::newRow("a scan over the store's budget")
        << qint64(5000) << qint64(0) << qint64(10'000)
        << "reading table Comuni took more steps of SQLite's work than any directory within the "
           "limits needs";
}

// The audit's verdict comes from counts alone: rows, bytes and SQLite's steps.
void TestBirthplaceSource::auditLimits() {
    QFETCH(qint64, maxRows);
    QFETCH(qint64, bytesUnderSize);
    QFETCH(qint64, statementBudget);
    QFETCH(QString, message);
    const QString path = dir_.filePath("limits");
    if (!QFile::exists(path)) {
        QVERIFY(makeDatabase(path, directoryWith({}, {"INSERT INTO Comuni WITH RECURSIVE n(i) AS "
                                                      "(SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                                      "WHERE i < 5000) SELECT 'Roma' || i, 'RM', "
                                                      "'H501' FROM n"})));
    }
    // The limit is derived from the real size, which may vary with SQLite's page layout. With 0
    // taken off, the limit equals the size and the file must pass; with 1 taken off, it is one
    // byte too large.
    const qint64 maxFileBytes = QFileInfo(path).size() - bytesUnderSize;
    auto store = larvanto::MunicipalityStore::open(
        QFile::encodeName(path).toStdString(),
        {.statementBudget = statementBudget, .maxFileBytes = maxFileBytes});
    larvanto::DirectoryAudit audit;
    audit.maxRows = maxRows;
    // A failed open has no store to audit, so its error is carried over into the audit's result
    // type. The test then need not know which of the two steps refused.
    const auto checked =
        store ? audit.check(store.value()) : larvanto::StoreResult<void>(store.error());
    if (message.isEmpty()) {
        QVERIFY2(checked.ok(), checked.ok() ? "" : checked.error().description.c_str());
        return;
    }
    QVERIFY(!checked.ok());
    // replace leaves a message without %1 as it is, where QString::arg would warn about the
    // missing place marker.
    QCOMPARE(QString::fromStdString(checked.error().description),
             QString(message).replace("%1", QString::number(maxFileBytes)));
}

void TestBirthplaceSource::completion_data() {
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QString>("name"); // empty: no birthplace
    QTest::addColumn<QString>("code");

    QTest::newRow("a name in capitals") << "ro"
                                        << "ROMA"
                                        << "H501";
    // Re and RE are equal under NOCASE, so the index orders them by rowid: Re is row 2 and RE row
    // 3.
    QTest::newRow("the first of equal names, by rowid") << "re"
                                                        << "Re"
                                                        << "H203";
    QTest::newRow("the name is the two letters") << "zo"
                                                 << "Zo"
                                                 << "Z001";
    // The first name at or after "rp" is Rubiera. The seek lands on it, and it must be dropped
    // because it does not begin with the pair.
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
    // The audit accepts the code because it is a letter and three digits once trimmed, yet the
    // record keeps the spaces. Whoever builds a tax code from it has to trim.
    QTest::newRow("a code with spaces as stored") << "ab"
                                                  << "Abano Terme"
                                                  << " A001 ";
}

void TestBirthplaceSource::completion() {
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

void TestBirthplaceSource::oneSnapshot_data() {
    QTest::addColumn<QString>("journal");
    QTest::addColumn<QString>("writeDuringRun"); // the writer's answer while the run reads

    // Under a rollback journal, the reader's shared lock keeps the writer from committing; error 5
    // is SQLITE_BUSY.
    QTest::newRow("rollback journal") << "DELETE"
                                      << "error 5 database is locked";
    // In WAL mode the commit goes to the log, and a reader that has already begun keeps seeing the
    // state it began with.
    QTest::newRow("write-ahead log") << "WAL"
                                     << "ok";
}

// A writer that changes the file between the check and the read: the run reads the snapshot it
// checked, whether the writer has to wait for it (rollback journal) or commits past it (WAL).
void TestBirthplaceSource::oneSnapshot() {
    QFETCH(QString, journal);
    QFETCH(QString, writeDuringRun);
    // One file per journal mode, because WAL mode is recorded in the database file and would carry
    // over to the next row.
    const QString path = dir_.filePath("snapshot-" + journal);
    QVERIFY(makeDatabase(path, directoryWith({roma})));
    WriterProcess writer;
    QVERIFY(writer.start(path));
    QCOMPARE(writer.run("PRAGMA journal_mode = " + journal), "ok");
    // In WAL mode the -wal and -shm that a reader needs are there from the writer's first write.
    QCOMPARE(writer.run("UPDATE Comuni SET COMU_PROV = 'RM'"), "ok");
    // A change that the audit refuses. If the run read past its snapshot, the tab would show in
    // the name it returns.
    const QString tab = "UPDATE Comuni SET COMU_DESCR = 'Ro' || char(9) || 'ma'";

    auto opened = CheckedDirectory::open(QFile::encodeName(path).toStdString());
    auto* checked = std::get_if<CheckedDirectory>(&opened);
    QVERIFY(checked);
    // The order matters: the write falls after the audit has passed and before the birthplaces are
    // read, the gap in which an unaudited name could slip in.
    QCOMPARE(writer.run(tab), writeDuringRun);
    const auto read = checked->birthplaces();
    const auto* birthplaces = std::get_if<BirthplaceTable>(&read);
    QVERIFY(birthplaces);
    const larvanto::MunicipalityRecord* record = birthplaces->at(selector('r'), selector('o'));
    QVERIFY(record);
    QCOMPARE(fromU16(record->name), "Roma");

    // Once read, the file is let go: the writer commits, and the next run sees the change.
    QCOMPARE(writer.run(tab), "ok");
    // A new open takes a new snapshot and audits it, so the tab that the first run did not see now
    // leads to a refusal.
    const auto later = loadBirthplaces(QFile::encodeName(path).toStdString());
    const auto* error = std::get_if<std::string>(&later);
    QVERIFY(error);
    QVERIFY2(error->find("COMU_DESCR holds a control character") != std::string::npos,
             error->c_str());
}

// Each birthplace has the lives its code has in table Places, the code taken as the tax code takes
// it; a directory without the table checks no date.
void TestBirthplaceSource::livesOfTheBirthplaces() {
    const QString undated = dir_.filePath("undated");
    QVERIFY(makeDatabase(undated, directoryWith({roma, "'Rho', 'MI', ' H264 '"})));
    const auto withoutLives = loadBirthplaces(QFile::encodeName(undated).toStdString());
    const auto* unchecked = std::get_if<BirthplaceTable>(&withoutLives);
    QVERIFY(unchecked);
    QVERIFY(!unchecked->checksDates());
    // Without table Places even a date in 1700 is accepted.
    QVERIFY(unchecked->existedOn(BirthplaceTable::pairIndex(selector('r'), selector('o')),
                                 DayKey(1700, 1, 1)));

    const QString dated = dir_.filePath("dated");
    // Rho's code has spaces in Comuni and none in Places, so its lives are found only if the code
    // is trimmed first. Its two lives leave a gap from 1950 to 1960. Zollino has no life at all,
    // but the directory is still accepted, since other birthplaces existed in the range of birth
    // dates.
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
    // The day before Roma's begin. With the checks on Rho below, this fixes the bounds: the begin
    // day counts, the day before the end is still inside, and the gap between two lives is
    // outside.
    QVERIFY(!checked->existedOn(ro, DayKey(1871, 2, 2)));
    QVERIFY(checked->existedOn(rh, DayKey(1949, 12, 31)));
    QVERIFY(!checked->existedOn(rh, DayKey(1955, 6, 1)));
    QVERIFY(checked->existedOn(rh, DayKey(1960, 1, 1)));
    // Zollino has no row: it never existed.
    QVERIFY(!checked->existedOn(zo, DayKey(1980, 1, 1)));
}

// The tests need no application object, so none is made. The moc output is included below because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_APPLESS_MAIN(TestBirthplaceSource)
#include "test_birthplace_source.moc"
