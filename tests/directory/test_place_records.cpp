#include "directory/place_lives.h"
#include "fixture_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using larvanto::MunicipalityStore;
using larvanto::PlaceLives;

namespace {

const QString comuni = "CREATE TABLE Comuni (COMU_DESCR TEXT, COMU_PROV TEXT, COMU_COD TEXT)";
const QString places = "CREATE TABLE Places (code TEXT, kind TEXT, name TEXT, province TEXT, "
                       "\"begin\" TEXT, \"end\" TEXT)";

QStringList placesWith(const QStringList& rows) {
    QStringList statements{comuni, places};
    for (const QString& row : rows)
        statements << "INSERT INTO Places VALUES (" + row + ")";
    return statements;
}

using Records = larvanto::StoreResult<std::optional<std::vector<PlaceLives::Record>>>;

struct Read {
    MunicipalityStore store;
    Records records{std::optional<std::vector<PlaceLives::Record>>{}};
};

Read readRecords(const QString& path) {
    auto store = MunicipalityStore::open(QFile::encodeName(path).toStdString());
    if (!store)
        return {{}, store.error()};
    Read read{std::move(store).value(), std::optional<std::vector<PlaceLives::Record>>{}};
    read.records = PlaceLives::records(read.store);
    return read;
}

} // namespace

// The places with their names, for what shows them: the lives' checks, and the names' too.
class TestPlaceRecords : public QObject {
    Q_OBJECT

private slots:
    void unfitNames_data();
    void unfitNames();
    void recordsInOrder();
    void shippedDirectory();

private:
    QTemporaryDir dir_;
};

void TestPlaceRecords::unfitNames_data() {
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("message");

    const QString lu = "'E712', 'C', 'Lu', 'AL', '1861-03-17', '2019-02-01'";
    QTest::newRow("a NULL name") << placesWith({lu, "'M272', 'C', NULL, 'RM', '1974-10-15', "
                                                    "'9999-12-31'"})
                                 << "row 2 of table Places: name is NULL";
    QTest::newRow("an empty province")
        << placesWith({"'M272', 'C', 'Ciampino', '', '1974-10-15', '9999-12-31'"})
        << "row 1 of table Places: province is empty";
    QTest::newRow("a line break in a name")
        << placesWith({"'M272', 'C', 'Ciam' || char(10) || 'pino', 'RM', '1974-10-15', "
                       "'9999-12-31'"})
        << "row 1 of table Places: name holds a control character";
    QTest::newRow("a name of 257 bytes")
        << placesWith({"'M272', 'C', printf('%.*c', 257, 'a'), 'RM', '1974-10-15', '9999-12-31'"})
        << "row 1 of table Places: name is longer than 256 bytes";
    QTest::newRow("a name of bytes")
        << placesWith({"'M272', 'C', x'43696160', 'RM', '1974-10-15', '9999-12-31'"})
        << "row 1 of table Places: name holds bytes, not text";
    QTest::newRow("the lives' checks come first")
        << placesWith({"'M272', 'X', NULL, 'RM', '1974-10-15', '9999-12-31'"})
        << "row 1 of table Places: kind is not C or S";
}

void TestPlaceRecords::unfitNames() {
    QFETCH(QStringList, statements);
    QFETCH(QString, message);
    QVERIFY(dir_.isValid());
    const QString path = dir_.filePath(QTest::currentDataTag());
    QVERIFY(makeDatabase(path, statements));
    const Read read = readRecords(path);
    QVERIFY(!read.records.ok());
    QCOMPARE(QString::fromStdString(read.records.error().description), message);
    // The lives alone do not look at names.
    if (!QByteArray(QTest::currentDataTag()).startsWith("the lives'"))
        QVERIFY(PlaceLives::read(read.store, {u"M272", u"E712"}).ok());
}

void TestPlaceRecords::recordsInOrder() {
    const QString path = dir_.filePath("in order");
    QVERIFY(makeDatabase(path, placesWith({"'Z118', 'S', 'Jugoslavia', 'EE', '1861-01-01', "
                                           "'2004-01-01'",
                                           "'M272', 'C', 'Ciampino', 'RM', '1974-10-15', "
                                           "'9999-12-31'",
                                           "'M272', 'C', 'Ciampino', 'RM', '1950-01-01', "
                                           "'1960-01-01'"})));
    const Read read = readRecords(path);
    QVERIFY(read.records.ok() && read.records.value());
    const auto& records = *read.records.value();
    QCOMPARE(records.size(), std::size_t(3));
    QCOMPARE(records[0].code, std::string("M272"));
    QCOMPARE(records[0].days.begin, DayKey(1950, 1, 1));
    QCOMPARE(records[1].days.end, DayKey(9999, 12, 31));
    QCOMPARE(records[2].code, std::string("Z118"));
    QCOMPARE(records[2].kind, 'S');
    QCOMPARE(records[2].name, std::string("Jugoslavia"));
    QCOMPARE(records[2].province, std::string("EE"));

    const QString none = dir_.filePath("no table");
    QVERIFY(makeDatabase(none, {comuni}));
    const Read without = readRecords(none);
    QVERIFY(without.records.ok() && !without.records.value());
}

void TestPlaceRecords::shippedDirectory() {
    const Read read = readRecords(QStringLiteral(LARVANTO_DIRECTORY_FILE));
    QVERIFY(read.records.ok() && read.records.value());
    const auto& records = *read.records.value();
    QCOMPARE(records.size(), std::size_t(10063));
    const auto lu = std::find_if(records.begin(), records.end(),
                                 [](const auto& record) { return record.code == "E712"; });
    QVERIFY(lu != records.end());
    QCOMPARE(lu->name, std::string("Lu"));
    QCOMPARE(lu->province, std::string("AL"));
    QCOMPARE(lu->kind, 'C');
    QCOMPARE(lu->days.begin, DayKey(1861, 3, 17));
    QCOMPARE(lu->days.end, DayKey(2019, 2, 1));
    QCOMPARE(records.back().kind, 'S');
}

QTEST_GUILESS_MAIN(TestPlaceRecords)
#include "test_place_records.moc"
