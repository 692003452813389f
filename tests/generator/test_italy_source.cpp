/*
 * Loads a small directory database and checks which name each place of residence gets. The rows of
 * Comuni vary from case to case while Places and Populations stay the same. A name from Comuni
 * wins over the one in Places, the first row of a code wins over later ones, and a place without a
 * usable row keeps its name from Places.
 */
#include "core/civil_days.h"
#include "fixture_files.h"
#include "generator/italy_source.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Places of every day from 1861 on, one population each, and today's names of table Comuni.
QStringList directoryWith(const QStringList& comuniRows) {
    QStringList statements{
        "CREATE TABLE Places (code TEXT, kind TEXT, name TEXT, province TEXT, \"begin\" TEXT, "
        "\"end\" TEXT)",
        "CREATE TABLE Populations (code TEXT, population INTEGER)",
        "CREATE TABLE Comuni (COMU_DESCR TEXT, COMU_PROV TEXT, COMU_COD TEXT)",
        "INSERT INTO Places VALUES ('H501', 'C', 'Roma', 'RM', '1861-03-17', '9999-12-31')",
        "INSERT INTO Places VALUES ('F205', 'C', 'Milano', 'MI', '1861-03-17', '9999-12-31')",
        "INSERT INTO Places VALUES ('A001', 'C', 'Abano', 'PD', '1861-03-17', '1900-01-01')",
        "INSERT INTO Populations VALUES ('H501', 2000), ('F205', 1000)",
    };
    // Each row is already a quoted list of values in the column order name, province, code, and
    // goes into the statement as it is.
    for (const QString& row : comuniRows)
        statements << "INSERT INTO Comuni VALUES (" + row + ")";
    return statements;
}

} // namespace

class TestItalySource : public QObject {
    Q_OBJECT

private slots:
    void residencesTakeTodaysNames_data();
    void residencesTakeTodaysNames();
};

void TestItalySource::residencesTakeTodaysNames_data() {
    QTest::addColumn<QStringList>("comuni");
    QTest::addColumn<QString>("roma");
    QTest::addColumn<QString>("milano");

    QTest::newRow("each code once")
        << QStringList{"'Roma Capitale', 'RM', 'H501'", "'Milano', 'MI', 'F205'"} << "Roma Capitale"
        << "Milano";
    QTest::newRow("a code twice: the first row names it")
        << QStringList{"'Roma Prima', 'RM', 'H501'", "'Milano', 'MI', 'F205'",
                       "'Roma Seconda', 'RM', 'H501'"}
        << "Roma Prima"
        << "Milano";
    QTest::newRow("no row of Comuni: the name of Places")
        << QStringList{"'Milano Nuova', 'MI', 'F205'"} << "Roma"
        << "Milano Nuova";
    // The unusable rows stand first on purpose: if 'h501' were taken for H501, the first row would
    // win and Roma would be called Altrove.
    QTest::newRow("rows of codes of other forms are passed over")
        << QStringList{"'Altrove', 'XX', 'h501'", "'Altrove', 'XX', 'H50'",
                       "'Roma Capitale', 'RM', 'H501'"}
        << "Roma Capitale"
        << "Milano";
}

void TestItalySource::residencesTakeTodaysNames() {
    QFETCH(QStringList, comuni);
    QFETCH(QString, roma);
    QFETCH(QString, milano);
    QTemporaryDir dir;
    const QString path = dir.filePath("directory.db");
    QVERIFY(makeDatabase(path, directoryWith(comuni)));
    ItalySettings settings;
    // Born in the 1980s, all of them in Italy.
    settings.births.firstDay = DaysFromCivil(1980, 1, 1);
    settings.births.lastDay = DaysFromCivil(1989, 12, 31);
    // With this as today, Abano, ended in 1900, is in the past, while the places ending in 9999
    // still exist.
    settings.births.today = DaysFromCivil(2027, 1, 4);
    auto loaded = loadItaly(path.toStdString(), settings);
    // The result holds either an error text or the tables. The error is checked first, as std::get
    // for the tables would throw on a failed load.
    const auto* error = std::get_if<std::string>(&loaded);
    QVERIFY2(!error, error ? error->c_str() : "");
    const auto& residences = std::get<ItalyTables>(loaded).residences();
    // Abano ended long ago: nobody lives there today.
    QCOMPARE(residences.size(), std::size_t{2});
    const auto nameOf = [&](const char* code) {
        const auto found = std::find_if(residences.begin(), residences.end(),
                                        [code](const ItalyResidence& r) { return r.code == code; });
        // A code that is not found gives an empty string, so the comparison below fails with a
        // message instead of reading past the end.
        return found == residences.end() ? QString() : QString::fromStdString(found->name);
    };
    QCOMPARE(nameOf("H501"), roma);
    QCOMPARE(nameOf("F205"), milano);
}

QTEST_APPLESS_MAIN(TestItalySource)
#include "test_italy_source.moc"
