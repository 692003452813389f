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

// A directory whose table Places holds the given rows (SQL value lists), then any further
// statements.
QStringList placesWith(const QStringList& rows, const QStringList& more = {}) {
    QStringList statements{comuni, places};
    for (const QString& row : rows) {
        statements << "INSERT INTO Places VALUES (" + row + ")";
    }
    return statements + more;
}

const QString ciampino = "'M272', 'C', 'Ciampino', 'RM', '1974-10-15', '9999-12-31'";

// The codes of the fixtures' rows.
const std::vector<std::u16string> fixtureCodes = {u"M272", u"E712", u"B001", u"Z118", u"A001"};

struct Read {
    MunicipalityStore store;
    larvanto::StoreResult<std::optional<PlaceLives>> lives{std::optional<PlaceLives>{}};
};

Read readPlaces(const QString& path, const std::vector<std::u16string>& codes = fixtureCodes) {
    auto store = MunicipalityStore::open(QFile::encodeName(path).toStdString());
    if (!store) {
        return {{}, store.error()};
    }
    Read read{std::move(store).value(), std::optional<PlaceLives>{}};
    read.lives = PlaceLives::read(read.store, codes);
    return read;
}

// The whole table, each row checked: what --check and the population italy read.
larvanto::StoreResult<std::optional<std::vector<PlaceLives::Record>>>
readEveryRow(const QString& path,
             std::int64_t statementBudget = MunicipalityStore::StatementBudget) {
    auto store = MunicipalityStore::open(QFile::encodeName(path).toStdString(),
                                         {.statementBudget = statementBudget});
    if (!store) {
        return store.error();
    }
    return PlaceLives::records(store.value());
}

DateValue day(int year, int month, int dayOfMonth) {
    return DateValue{year, month, dayOfMonth};
}

} // namespace

Q_DECLARE_METATYPE(DateValue)

class TestPlaceLives : public QObject {
    Q_OBJECT

private slots:
    void unfitTable_data();
    void unfitTable();
    void readingStopsAtTheStepBudget();
    void readsTheCodesSoughtAlone_data();
    void readsTheCodesSoughtAlone();
    void noTableIsNoLives();
    void existed_data();
    void existed();
    void keepsEveryRowSorted();
    void unitedLivesHoldTheSameDays_data();
    void unitedLivesHoldTheSameDays();

private:
    QTemporaryDir dir_;
};

void TestPlaceLives::unfitTable_data() {
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("message");

    QTest::newRow("a view") << QStringList{comuni, "CREATE TABLE Real (a)",
                                           "CREATE VIEW Places AS SELECT * FROM Real"}
                            << "Places is a view, not a table";
    QTest::newRow("a virtual table")
        << QStringList{comuni, "CREATE VIRTUAL TABLE Places USING fts4(code, kind, name, "
                               "province, \"begin\", \"end\")"}
        << "Places is a virtual table, not a table";
    QTest::newRow("a column missing")
        << QStringList{comuni, "CREATE TABLE Places (code, kind, name, province, \"begin\")"}
        << "table Places has no column end";
    QTest::newRow("a generated column")
        << QStringList{comuni,
                       "CREATE TABLE Places (code, kind, name, province, \"begin\", "
                       "\"end\" AS ('9999-12-31'))",
                       "INSERT INTO Places VALUES ('M272', 'C', 'Ciampino', 'RM', '1974-10-15')"}
        << "column end of table Places is a generated column, worked out from others, not one "
           "that holds its values";
    QTest::newRow("no rows") << placesWith({}) << "table Places holds no rows";
    QTest::newRow("too many rows")
        << placesWith({}, {"INSERT INTO Places WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                           "i + 1 FROM n WHERE i < 100001) SELECT 'A001', 'C', 'Abano', 'PD', "
                           "'1866-11-19', '9999-12-31' FROM n"})
        << "table Places holds more than 100000 rows";
    QTest::newRow("NULL") << placesWith({ciampino, "NULL, 'C', 'Ciampino', 'RM', '1974-10-15', "
                                                   "'9999-12-31'"})
                          << "row 2 of table Places: code is NULL";
    QTest::newRow("a number, not text")
        << QStringList{comuni,
                       "CREATE TABLE Places (code, kind, name, province, \"begin\", "
                       "\"end\")",
                       "INSERT INTO Places VALUES ('M272', 'C', 'Ciampino', 'RM', 19741015, "
                       "'9999-12-31')"}
        << "row 1 of table Places: begin is not a date YYYY-MM-DD";
    QTest::newRow("bytes that read as a code")
        << placesWith({"X'4D323732', 'C', 'Ciampino', 'RM', '1974-10-15', '9999-12-31'",
                       "X'4D3237', 'C', 'Ciampino', 'RM', '1974-10-15', '9999-12-31'"})
        << "row 2 of table Places: code is not a capital letter and three digits";
    QTest::newRow("a line break after the date")
        << placesWith({"'M272', 'C', 'Ciampino', 'RM', '1974-10-15' || char(10), '9999-12-31'"})
        << "row 1 of table Places: begin is not a date YYYY-MM-DD";
    QTest::newRow("a huge value")
        << placesWith({ciampino, "printf('%.*c', 3000000, 'a'), 'C', 'Ciampino', 'RM', "
                                 "'1974-10-15', '9999-12-31'"})
        << "row 2 of table Places holds a value larger than 1048576 bytes";
    QTest::newRow("a code in lower case")
        << placesWith({"'m272', 'C', 'Ciampino', 'RM', '1974-10-15', '9999-12-31'"})
        << "row 1 of table Places: code is not a capital letter and three digits";
    QTest::newRow("a code of five characters")
        << placesWith({"'M2721', 'C', 'Ciampino', 'RM', '1974-10-15', '9999-12-31'"})
        << "row 1 of table Places: code is not a capital letter and three digits";
    QTest::newRow("a code with a space")
        << placesWith({"' M27', 'C', 'Ciampino', 'RM', '1974-10-15', '9999-12-31'"})
        << "row 1 of table Places: code is not a capital letter and three digits";
    QTest::newRow("another kind")
        << placesWith({"'M272', 'c', 'Ciampino', 'RM', '1974-10-15', '9999-12-31'"})
        << "row 1 of table Places: kind is not C or S";
    QTest::newRow("a day written day first")
        << placesWith({"'M272', 'C', 'Ciampino', 'RM', '15/10/1974', '9999-12-31'"})
        << "row 1 of table Places: begin is not a date YYYY-MM-DD";
    QTest::newRow("a time after the date")
        << placesWith({"'M272', 'C', 'Ciampino', 'RM', '1974-10-15 00:00', '9999-12-31'"})
        << "row 1 of table Places: begin is not a date YYYY-MM-DD";
    QTest::newRow("29 February of a common year")
        << placesWith({"'M272', 'C', 'Ciampino', 'RM', '1974-10-15', '2019-02-29'"})
        << "row 1 of table Places: end is not a date YYYY-MM-DD";
    QTest::newRow("month 13") << placesWith({"'M272', 'C', 'Ciampino', 'RM', '1974-13-01', "
                                             "'9999-12-31'"})
                              << "row 1 of table Places: begin is not a date YYYY-MM-DD";
    QTest::newRow("year 0") << placesWith({"'M272', 'C', 'Ciampino', 'RM', '0000-01-01', "
                                           "'9999-12-31'"})
                            << "row 1 of table Places: begin is not a date YYYY-MM-DD";
    QTest::newRow("end on begin")
        << placesWith({"'M272', 'C', 'Ciampino', 'RM', '1974-10-15', '1974-10-15'"})
        << "row 1 of table Places: end is not after begin";
    QTest::newRow("end before begin")
        << placesWith({ciampino, "'M272', 'C', 'Ciampino', 'RM', '1974-10-15', '1974-10-14'"})
        << "row 2 of table Places: end is not after begin";
}

void TestPlaceLives::unfitTable() {
    QFETCH(QStringList, statements);
    QFETCH(QString, message);
    QVERIFY(dir_.isValid());
    const QString path = dir_.filePath(QTest::currentDataTag());
    QVERIFY(makeDatabase(path, statements));
    const auto records = readEveryRow(path);
    QVERIFY(!records.ok());
    QCOMPARE(QString::fromStdString(records.error().description), message);
}

// The reading is bounded by SQLite's count of its steps, never by the clock: a budget too small
// for the table stops it, whatever the machine's load.
void TestPlaceLives::readingStopsAtTheStepBudget() {
    const QString path = dir_.filePath("budget");
    QVERIFY(
        makeDatabase(path, placesWith({}, {"INSERT INTO Places WITH RECURSIVE n(i) AS "
                                           "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                                           "i < 5000) SELECT printf('A%03d', i % 1000), 'C', "
                                           "'Abano', 'PD', '1866-11-19', '9999-12-31' FROM n"})));
    QVERIFY(readEveryRow(path).ok());
    const auto records = readEveryRow(path, 10'000);
    QVERIFY(!records.ok());
    QCOMPARE(QString::fromStdString(records.error().description),
             "reading table Places took more steps of SQLite's work than any directory within "
             "the limits needs");
}

void TestPlaceLives::readsTheCodesSoughtAlone_data() {
    QTest::addColumn<QStringList>("more"); // after the rows, before the read
    QTest::addColumn<QString>("message");  // empty: read

    QTest::newRow("through the index on code")
        << QStringList{"CREATE INDEX PlacesByCode ON Places(code, \"begin\")"} << "";
    QTest::newRow("without it") << QStringList{} << "";
    QTest::newRow("a faulty row of a code sought")
        << QStringList{"INSERT INTO Places VALUES ('B001', 'C', 'Borgo', 'TO', '1974-13-01', "
                       "'9999-12-31')"}
        << "a row of code B001 of table Places: begin is not a date YYYY-MM-DD";
    QTest::newRow("too many rows of the codes sought")
        << QStringList{"INSERT INTO Places WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                       "i + 1 FROM n WHERE i < 100000) SELECT 'B001', 'C', 'Borgo', 'TO', "
                       "'1861-03-17', '1928-01-01' FROM n"}
        << "table Places holds more than 100000 rows";
}

// The type-ahead's places: the rows of other codes are not read, however they are.
void TestPlaceLives::readsTheCodesSoughtAlone() {
    QFETCH(QStringList, more);
    QFETCH(QString, message);
    const QString path = dir_.filePath(QTest::currentDataTag());
    QVERIFY(makeDatabase(
        path, placesWith({ciampino, "'B001', 'C', 'Borgo', 'TO', '1946-01-01', '9999-12-31'",
                          "NULL, 'C', 'Nowhere', 'XX', 'never', 'ever'",
                          "'H501', 'C', 'Roma', 'RM', '1871-01-01', '1870-01-01'"},
                         more)));
    const Read read = readPlaces(path, {u"B001", u"M272", u"F205", u" M272", u"b001", u"B0011"});
    if (!message.isEmpty()) {
        QVERIFY(!read.lives.ok());
        QCOMPARE(QString::fromStdString(read.lives.error().description), message);
        return;
    }
    QVERIFY2(read.lives.ok(), read.lives.ok() ? "" : read.lives.error().description.c_str());
    QVERIFY(read.lives.value().has_value());
    const PlaceLives& lives = *read.lives.value();
    QCOMPARE(lives.size(), std::size_t{2});
    QVERIFY(lives.existed(u"M272", day(1980, 1, 1)));
    QVERIFY(lives.existed(u"B001", day(1980, 1, 1)));
    QVERIFY(!lives.existed(u"H501", day(1980, 1, 1)));
}

// A directory of one's own, or one made before the places were in it, reads as one without lives.
void TestPlaceLives::noTableIsNoLives() {
    const QString path = dir_.filePath("no table");
    QVERIFY(makeDatabase(path, {comuni}));
    const Read read = readPlaces(path);
    QVERIFY(read.lives.ok());
    QVERIFY(!read.lives.value().has_value());
}

void TestPlaceLives::existed_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<DateValue>("date");
    QTest::addColumn<bool>("existed");

    QTest::newRow("M272 the day before it began") << "M272" << day(1974, 10, 14) << false;
    QTest::newRow("M272 the day it began") << "M272" << day(1974, 10, 15) << true;
    QTest::newRow("M272 on the last day there is") << "M272" << day(9999, 12, 31) << false;
    QTest::newRow("M272 on 31 December 9998") << "M272" << day(9998, 12, 31) << true;
    QTest::newRow("E712 on its last day") << "E712" << day(2019, 1, 31) << true;
    QTest::newRow("E712 on its end day") << "E712" << day(2019, 2, 1) << false;
    QTest::newRow("B001 in its first life") << "B001" << day(1900, 6, 1) << true;
    QTest::newRow("B001 between its lives") << "B001" << day(1930, 6, 1) << false;
    QTest::newRow("B001 in its second life") << "B001" << day(1950, 6, 1) << true;
    QTest::newRow("B001 the day its second life began") << "B001" << day(1946, 1, 1) << true;
    QTest::newRow("a code no row names") << "H501" << day(1950, 6, 1) << false;
    QTest::newRow("a code in lower case") << "m272" << day(1980, 1, 1) << false;
    QTest::newRow("an empty code") << "" << day(1980, 1, 1) << false;
    QTest::newRow("a code with spaces") << " M272 " << day(1980, 1, 1) << false;
}

// end is the first day on which the place no longer existed; a code may have more than one life.
void TestPlaceLives::existed() {
    QFETCH(QString, code);
    QFETCH(DateValue, date);
    QFETCH(bool, existed);
    const QString path = dir_.filePath("lives");
    if (!QFile::exists(path)) {
        QVERIFY(makeDatabase(
            path, placesWith({ciampino, "'E712', 'C', 'Lu', 'AL', '1861-03-17', '2019-02-01'",
                              "'B001', 'C', 'Borgo', 'TO', '1946-01-01', '9999-12-31'",
                              "'B001', 'C', 'Borgo', 'AO', '1861-03-17', '1928-01-01'"})));
    }
    const Read read = readPlaces(path);
    QVERIFY(read.lives.ok() && read.lives.value().has_value());
    QCOMPARE(read.lives.value()->existed(code.toStdU16String(), date), existed);
}

// Every row is kept, whatever the table's order: a code's lives by begin.
void TestPlaceLives::keepsEveryRowSorted() {
    const QString path = dir_.filePath("every row");
    QVERIFY(makeDatabase(
        path, placesWith({"'Z118', 'S', 'Jugoslavia', 'EE', '1861-01-01', '2004-01-01'", ciampino,
                          "'B001', 'C', 'Borgo', 'TO', '1946-01-01', '9999-12-31'",
                          "'B001', 'C', 'Borgo', 'AO', '1861-03-17', '1928-01-01'"})));
    const Read read = readPlaces(path);
    QVERIFY(read.lives.ok() && read.lives.value().has_value());
    const PlaceLives& lives = *read.lives.value();
    QCOMPARE(lives.size(), std::size_t{4});
    const auto spans = [&lives](std::u16string_view code) {
        QStringList seen;
        for (const PlaceLives::Span& span : lives.spans(code)) {
            seen << QStringLiteral("%1 %2").arg(span.begin).arg(span.end);
        }
        return seen;
    };
    const auto key = [](int year, int month, int dayOfMonth) {
        return QString::number(DayKey(year, month, dayOfMonth));
    };
    QCOMPARE(spans(u"B001"), QStringList({key(1861, 3, 17) + u' ' + key(1928, 1, 1),
                                          key(1946, 1, 1) + u' ' + key(9999, 12, 31)}));
    QCOMPARE(spans(u"Z118"), QStringList({key(1861, 1, 1) + u' ' + key(2004, 1, 1)}));
    QCOMPARE(spans(u"M272"), QStringList({key(1974, 10, 15) + u' ' + key(9999, 12, 31)}));
    QVERIFY(spans(u"H501").isEmpty());
}

using Spans = std::vector<PlaceLives::Span>;
Q_DECLARE_METATYPE(Spans)

void TestPlaceLives::unitedLivesHoldTheSameDays_data() {
    QTest::addColumn<Spans>("spans");
    QTest::addColumn<int>("apart"); // spans once united
    QTest::newRow("none") << Spans{} << 0;
    QTest::newRow("one") << Spans{{10, 20}} << 1;
    QTest::newRow("out of order, apart") << Spans{{30, 40}, {10, 20}} << 2;
    QTest::newRow("meeting") << Spans{{10, 20}, {20, 30}} << 1;
    QTest::newRow("one inside another") << Spans{{10, 40}, {15, 20}, {38, 39}} << 1;
    QTest::newRow("overlapping, out of order") << Spans{{25, 40}, {10, 30}, {45, 50}} << 2;
    Spans days; // one-day lives every other day, the hostile shape
    for (std::int32_t day = 0; day < 2000; day += 2)
        days.push_back({day, day + 1});
    QTest::newRow("a thousand one-day lives") << days << 1000;
}

// A search over the lives united answers as a look at every life would, on every day.
void TestPlaceLives::unitedLivesHoldTheSameDays() {
    QFETCH(Spans, spans);
    QFETCH(int, apart);
    const Spans united = PlaceLives::united(spans);
    QCOMPARE(int(united.size()), apart);
    for (std::int32_t day = -1; day < 2002; ++day) {
        const bool any =
            std::any_of(spans.begin(), spans.end(),
                        [day](const PlaceLives::Span& span) { return span.holds(day); });
        QCOMPARE(PlaceLives::holds(united, day), any);
    }
}

QTEST_GUILESS_MAIN(TestPlaceLives)
#include "test_place_lives.moc"
