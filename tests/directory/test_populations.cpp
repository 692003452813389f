#include "directory/populations.h"
#include "fixture_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using larvanto::MunicipalityStore;
using larvanto::Populations;

namespace {

const QString comuni = "CREATE TABLE Comuni (COMU_DESCR TEXT, COMU_PROV TEXT, COMU_COD TEXT)";
const QString populations = "CREATE TABLE Populations (code TEXT, population INTEGER)";

QStringList populationsWith(const QStringList& rows) {
    QStringList statements{comuni, populations};
    for (const QString& row : rows)
        statements << "INSERT INTO Populations VALUES (" + row + ")";
    return statements;
}

struct Read {
    MunicipalityStore store;
    larvanto::StoreResult<std::optional<Populations>> figures{std::optional<Populations>{}};
};

Read readFigures(const QString& path) {
    auto store = MunicipalityStore::open(QFile::encodeName(path).toStdString());
    if (!store)
        return {{}, store.error()};
    Read read{std::move(store).value(), std::optional<Populations>{}};
    read.figures = Populations::read(read.store);
    return read;
}

} // namespace

class TestPopulations : public QObject {
    Q_OBJECT

private slots:
    void unfitTable_data();
    void unfitTable();
    void figuresAndMedian_data();
    void figuresAndMedian();
    void inOrderAsOf_data();
    void inOrderAsOf();
    void noTableIsNoFigures();
    void todaysNamesOfAnUnfitComuni_data();
    void todaysNamesOfAnUnfitComuni();
    void shippedDirectory();

private:
    QTemporaryDir dir_;
};

void TestPopulations::unfitTable_data() {
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("message");

    QTest::newRow("a view") << QStringList{comuni, "CREATE TABLE Real (a)",
                                           "CREATE VIEW Populations AS SELECT * FROM Real"}
                            << "Populations is a view, not a table";
    QTest::newRow("a column missing") << QStringList{comuni, "CREATE TABLE Populations (code)"}
                                      << "table Populations has no column population";
    QTest::newRow("no rows") << populationsWith({}) << "table Populations holds no rows";
    QTest::newRow("NULL code") << populationsWith({"'H501', 2617175", "NULL, 5"})
                               << "row 2 of table Populations: code is NULL";
    QTest::newRow("a code in lower case")
        << populationsWith({"'h501', 2617175"})
        << "row 1 of table Populations: code is not a capital letter and three digits";
    QTest::newRow("a population as text")
        << QStringList{comuni, "CREATE TABLE Populations (code TEXT, population)",
                       "INSERT INTO Populations VALUES ('H501', '2617175')"}
        << "row 1 of table Populations: population is not a whole number from 0 to 100000000";
    QTest::newRow("a fraction")
        << populationsWith({"'H501', 2617175.5"})
        << "row 1 of table Populations: population is not a whole number from 0 to 100000000";
    QTest::newRow("below 0")
        << populationsWith({"'H501', -1"})
        << "row 1 of table Populations: population is not a whole number from 0 to 100000000";
    QTest::newRow("over the bound")
        << populationsWith({"'H501', 100000001"})
        << "row 1 of table Populations: population is not a whole number from 0 to 100000000";
    QTest::newRow("a code twice") << populationsWith({"'H501', 1", "'F205', 2", "'H501', 3"})
                                  << "table Populations gives code H501 more than once";
}

void TestPopulations::unfitTable() {
    QFETCH(QStringList, statements);
    QFETCH(QString, message);
    QVERIFY(dir_.isValid());
    const QString path = dir_.filePath(QTest::currentDataTag());
    QVERIFY(makeDatabase(path, statements));
    const Read read = readFigures(path);
    QVERIFY(!read.figures.ok());
    QCOMPARE(QString::fromStdString(read.figures.error().description), message);
}

void TestPopulations::figuresAndMedian_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("median");
    QTest::addColumn<int>("roma");

    QTest::newRow("one") << QStringList{"'H501', 7"} << 7 << 7;
    QTest::newRow("odd, unsorted") << QStringList{"'H501', 9", "'A001', 1", "'F205', 4"} << 4 << 9;
    QTest::newRow("even: the mean of the middle two, rounded down")
        << QStringList{"'Z999', 7", "'A001', 0", "'F205', 4", "'H501', 9"} << 5 << 9;
}

void TestPopulations::figuresAndMedian() {
    QFETCH(QStringList, rows);
    QFETCH(int, median);
    QFETCH(int, roma);
    const QString path = dir_.filePath(QTest::currentDataTag());
    QVERIFY(makeDatabase(path, populationsWith(rows)));
    const Read read = readFigures(path);
    QVERIFY2(read.figures.ok(), read.figures.ok() ? "" : read.figures.error().description.c_str());
    const Populations& figures = *read.figures.value();
    QCOMPARE(figures.size(), std::size_t(rows.size()));
    QCOMPARE(int(figures.median()), median);
    QCOMPARE(figures.of("H501"), std::optional<std::uint32_t>(roma));
    QCOMPARE(figures.of("B000"), std::nullopt);
    QCOMPARE(figures.of("h501"), std::nullopt);
}

// Asked in any order, with repeats, gaps and codes of no figure, the walk answers as of() does.
void TestPopulations::inOrderAsOf_data() {
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("ascending, each code twice")
        << QStringList{"A001", "A001", "B000", "F205", "F205", "H501", "H501", "Z999"};
    QTest::newRow("gaps and codes past the last") << QStringList{"A000", "C000", "H501", "Z999"};
    QTest::newRow("backwards") << QStringList{"Z999", "H501", "F205", "A001", "A000"};
    QTest::newRow("back and forth")
        << QStringList{"F205", "A001", "H501", "F205", "F205", "A002", "Z999", "A001"};
    QTest::newRow("not codes") << QStringList{"h501", "", "H5011", "H501", "A00"};
}

void TestPopulations::inOrderAsOf() {
    QFETCH(QStringList, asked);
    const QString path = dir_.filePath(QStringLiteral("in order"));
    if (!QFile::exists(path))
        QVERIFY(makeDatabase(path, populationsWith({"'A001', 1", "'F205', 4", "'H501', 9",
                                                    "'Z998', 0", "'A002', 2"})));
    const Read read = readFigures(path);
    QVERIFY(read.figures.ok() && read.figures.value().has_value());
    const Populations& figures = *read.figures.value();
    Populations::InOrder walk(figures);
    for (const QString& code : asked) {
        const std::string text = code.toStdString();
        QCOMPARE(walk.of(text), figures.of(text));
    }
}

void TestPopulations::noTableIsNoFigures() {
    const QString path = dir_.filePath("no table");
    QVERIFY(makeDatabase(path, {comuni}));
    const Read read = readFigures(path);
    QVERIFY(read.figures.ok());
    QVERIFY(!read.figures.value().has_value());
}

void TestPopulations::todaysNamesOfAnUnfitComuni_data() {
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("message");
    QTest::newRow("no table") << QStringList{populations} << "the directory has no table Comuni";
    QTest::newRow("a view") << QStringList{"CREATE TABLE Real (a)",
                                           "CREATE VIEW Comuni AS SELECT * FROM Real"}
                            << "Comuni is a view, not a table";
    QTest::newRow("no code") << QStringList{"CREATE TABLE Comuni (COMU_DESCR, COMU_PROV)"}
                             << "table Comuni has no column COMU_COD";
    QTest::newRow("an empty name")
        << QStringList{comuni, "INSERT INTO Comuni VALUES ('Roma', 'RM', 'H501')",
                       "INSERT INTO Comuni VALUES ('', 'MI', 'F205')"}
        << "row 2 of table Comuni: COMU_DESCR is empty";
    QTest::newRow("a line break in a code")
        << QStringList{comuni, "INSERT INTO Comuni VALUES ('Roma', 'RM', 'H5' || char(10) || '01')"}
        << "row 1 of table Comuni: COMU_COD holds a control character";
}

void TestPopulations::todaysNamesOfAnUnfitComuni() {
    QFETCH(QStringList, statements);
    QFETCH(QString, message);
    const QString path = dir_.filePath(QStringLiteral("names, ") + QTest::currentDataTag());
    QVERIFY(makeDatabase(path, statements));
    const Read read = readFigures(path);
    const auto names = Populations::todaysNames(read.store);
    QVERIFY(!names.ok());
    QCOMPARE(QString::fromStdString(names.error().description), message);
}

// The census figures of data/population.tsv, as the build puts them in the directory.
void TestPopulations::shippedDirectory() {
    const Read read = readFigures(QStringLiteral(LARVANTO_DIRECTORY_FILE));
    QVERIFY(read.figures.ok() && read.figures.value().has_value());
    const Populations& figures = *read.figures.value();
    QCOMPARE(figures.size(), std::size_t(7904));
    QCOMPARE(figures.of("H501"), std::optional<std::uint32_t>(2617175)); // Roma
    QCOMPARE(figures.of("A004"), std::optional<std::uint32_t>(297));     // Abbadia Cerreto
    QCOMPARE(figures.median(), std::uint32_t(2530));

    // Today's names, in the order of Comuni.
    const auto names = Populations::todaysNames(read.store);
    QVERIFY(names.ok());
    QCOMPARE(names.value().size(), std::size_t(7904));
    QCOMPARE(names.value().front().name, std::string("Abano Terme"));
    QCOMPARE(names.value().front().code, std::string("A001"));
}

QTEST_GUILESS_MAIN(TestPopulations)
#include "test_populations.moc"
