#include "directory/municipality_store.h"

#include "fixture_files.h"


#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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

} // namespace

class TestMunicipalityStore : public QObject {
    Q_OBJECT

private slots:
    void init();

    void openSteps_data();
    void openSteps();
    void awkwardPath_data();
    void awkwardPath();

    void seek_data();
    void seek();
    void seekErrors_data();
    void seekErrors();
    void fieldErrors_data();
    void fieldErrors();
    void nullFieldIsAnError();

    void closingInEitherOrder();
    void fileIsLeftUntouched();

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
    QTest::newRow("folder") << "folder"
                            << "database"
                            << "10 disk I/O error";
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
void TestMunicipalityStore::openSteps() {
    QFETCH(QString, fixture);
    QFETCH(QString, failingStep);
    QFETCH(QString, error);

    const QString path = dir_->filePath("Comuni.mdb");
    QVERIFY(MakeFixture(fixture, path));
    const QStringList before =
        QDir(dir_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QString failedAt = "none";
    QString failure;
    if (auto db = MunicipalityStore::open(ToU(path)); !db) {
        failedAt = "database";
        failure = Describe(db.error());
    } else {
        Db = std::move(db).value();
        if (auto cursor = Db.openCursor(u"Comuni"); !cursor) {
            failedAt = "cursor";
            failure = Describe(cursor.error());
        } else {
            Comuni = std::move(cursor).value();
            if (auto indexed = Comuni.setIndex(u"COMUNI2L"); !indexed) {
                failedAt = "index";
                failure = Describe(indexed.error());
            }
        }
    }
    QCOMPARE(failedAt, failingStep);
    QCOMPARE(failure, error);
    QCOMPARE(Db.isOpen(), failingStep != u"database");
    QCOMPARE(Comuni.isOpen(), failingStep == u"index" || failingStep == u"none");

    Comuni.close();
    Db.close();
    QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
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

QTEST_GUILESS_MAIN(TestMunicipalityStore)
#include "test_municipality_store.moc"
