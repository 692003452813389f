#include "directory/municipality_store.h"

#include <sqlite3.h>

#include <QFile>
#include <QMultiHash>
#include <QSet>
#include <QTest>

using larvanto::MunicipalityCursor;
using larvanto::MunicipalityStore;

namespace {

QString ToQ(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

// Every line after the header: name, province and code of comuni.tsv, or the six fields of
// places.tsv.
QStringList ReadList(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    if (!lines.isEmpty()) {
        lines.removeFirst();
    }
    return lines;
}

// Every row the query gives, read past the store, its columns joined by tabs.
QStringList ReadTable(const QString& path,
                      const char* query = "SELECT COMU_DESCR, COMU_PROV, COMU_COD FROM Comuni") {
    QStringList rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, query, -1, &statement, nullptr);
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            QStringList fields;
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                fields << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
            }
            rows << fields.join(u'\t');
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

} // namespace

class TestShippedDirectory : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void holdsTheIstatList();
    void keepsTheTypeAheadsTableAsItWas();
    void holdsEveryPlaceWithItsLife();
    void knownMunicipality_data();
    void knownMunicipality();
    void twoLettersLandOnAPrefix();
    void everyNameIsFoundAsWritten();

private:
    MunicipalityStore Db;
    MunicipalityCursor Comuni;
    QStringList list_;
};

void TestShippedDirectory::initTestCase() {
    auto db = MunicipalityStore::open(QStringLiteral(LARVANTO_DIRECTORY_FILE).toStdU16String());
    QVERIFY2(db.ok(), db.ok() ? "" : db.error().description.c_str());
    Db = std::move(db).value();
    auto cursor = Db.openCursor(u"Comuni");
    QVERIFY2(cursor.ok(), cursor.ok() ? "" : cursor.error().description.c_str());
    Comuni = std::move(cursor).value();
    QVERIFY(Comuni.setIndex(u"COMUNI2L").ok());

    list_ = ReadList(QStringLiteral(LARVANTO_COMUNI_LIST));
    QVERIFY(!list_.isEmpty());
}

void TestShippedDirectory::holdsTheIstatList() {
    const QStringList rows = ReadTable(QStringLiteral(LARVANTO_DIRECTORY_FILE));
    QCOMPARE(rows.size(), 7904);

    QSet<QString> codes;
    for (const QString& row : rows) {
        const QString code = row.section(u'\t', 2);
        QVERIFY2(code.size() == 4, qPrintable(row));
        QVERIFY2(!codes.contains(code), qPrintable(row));
        codes.insert(code);
    }

    QStringList sortedRows = rows;
    QStringList sortedList = list_;
    sortedRows.sort();
    sortedList.sort();
    QCOMPARE(sortedRows, sortedList);
}

// The places' lives sit in a table of their own: the type-ahead's table, its columns and its index
// are those of a directory without them.
void TestShippedDirectory::keepsTheTypeAheadsTableAsItWas() {
    const QStringList schema =
        ReadTable(QStringLiteral(LARVANTO_DIRECTORY_FILE),
                  "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE tbl_name = 'Comuni' "
                  "ORDER BY type DESC, name");
    const QStringList expected = {
        "table\tComuni\tComuni\tCREATE TABLE Comuni (COMU_DESCR TEXT NOT NULL, COMU_PROV TEXT NOT "
        "NULL, COMU_COD TEXT NOT NULL)",
        "index\tCOMUNI2L\tComuni\tCREATE INDEX COMUNI2L ON Comuni(COMU_DESCR COLLATE NOCASE)",
    };
    QCOMPARE(schema, expected);
}

// Every line of places.tsv, states too, in the file's order, as a row of table Places.
void TestShippedDirectory::holdsEveryPlaceWithItsLife() {
    const QStringList places = ReadList(QStringLiteral(LARVANTO_PLACES_LIST));
    QCOMPARE(places.size(), 10063);
    const QStringList rows = ReadTable(
        QStringLiteral(LARVANTO_DIRECTORY_FILE),
        "SELECT code, kind, name, province, \"begin\", \"end\" FROM Places ORDER BY rowid");
    QCOMPARE(rows, places);
}

void TestShippedDirectory::knownMunicipality_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("code");

    QTest::newRow("Roma") << "Roma"
                          << "RM"
                          << "H501";
    QTest::newRow("Milano") << "Milano"
                            << "MI"
                            << "F205";
    QTest::newRow("Napoli") << "Napoli"
                            << "NA"
                            << "F839";
    QTest::newRow("Torino") << "Torino"
                            << "TO"
                            << "L219";
    QTest::newRow("Agliè") << QString::fromUtf8("Agliè") << "TO"
                           << "A074";
}

void TestShippedDirectory::knownMunicipality() {
    QFETCH(QString, name);
    QFETCH(QString, province);
    QFETCH(QString, code);

    QVERIFY(Comuni.seek(u">=", name.toStdU16String()).ok());
    QVERIFY(!Comuni.eof());
    QVERIFY(!Comuni.noMatch());
    QCOMPARE(ToQ(Comuni.field(u"COMU_DESCR").value()), name);
    QCOMPARE(ToQ(Comuni.field(u"COMU_PROV").value()), province);
    QCOMPARE(ToQ(Comuni.field(u"COMU_COD").value()), code);
}

void TestShippedDirectory::twoLettersLandOnAPrefix() {
    QVERIFY(Comuni.seek(u">=", u"ro").ok());
    QVERIFY(!Comuni.eof());
    QVERIFY(!Comuni.noMatch());
    const QString name = ToQ(Comuni.field(u"COMU_DESCR").value());
    QVERIFY2(name.startsWith("ro", Qt::CaseInsensitive), qPrintable(name));
}

// Through the store, every name of the list lands on itself, accents and apostrophes intact, with
// a province and code that the list gives that name (a few names belong to two municipalities).
void TestShippedDirectory::everyNameIsFoundAsWritten() {
    QMultiHash<QString, QString> entries;
    for (const QString& line : list_) {
        entries.insert(line.section(u'\t', 0, 0), line);
    }
    for (const QString& line : list_) {
        const QString name = line.section(u'\t', 0, 0);
        QVERIFY(Comuni.seek(u">=", name.toStdU16String()).ok());
        QVERIFY2(!Comuni.eof() && !Comuni.noMatch(), qPrintable(name));
        const QString found = ToQ(Comuni.field(u"COMU_DESCR").value()) + u'\t' +
                              ToQ(Comuni.field(u"COMU_PROV").value()) + u'\t' +
                              ToQ(Comuni.field(u"COMU_COD").value());
        QVERIFY2(entries.contains(name, found), qPrintable(name + " -> " + found));
    }
}

QTEST_GUILESS_MAIN(TestShippedDirectory)
#include "test_shipped_directory.moc"
