#include "directory/place_names.h"
#include "fixture_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using larvanto::MunicipalityStore;
using larvanto::PlaceNames;

namespace {

const QString places = "CREATE TABLE Places (code TEXT, kind TEXT, name TEXT, province TEXT, "
                       "\"begin\" TEXT, \"end\" TEXT)";

QStringList placesWith(const QStringList& rows) {
    QStringList statements{places};
    for (const QString& row : rows)
        statements << "INSERT INTO Places VALUES (" + row + ")";
    return statements;
}

// The names read, one "code kind name (province)" each, or the error's text.
QStringList read(const QString& path) {
    auto store = MunicipalityStore::open(QFile::encodeName(path).toStdString());
    if (!store)
        return {QString::fromStdString(store.error().description)};
    const auto names = PlaceNames::read(store.value());
    if (!names)
        return {QString::fromStdString(names.error().description)};
    if (!names.value())
        return {"no table"};
    QStringList got;
    for (const PlaceNames::Place& place : names.value()->places())
        got << QString::fromStdString(place.code) + (place.state ? " S " : " C ") +
                   QString::fromStdString(place.name) + " (" +
                   QString::fromStdString(place.province) + ")";
    return got;
}

} // namespace

class TestPlaceNames : public QObject {
    Q_OBJECT

private slots:
    void names_data();
    void names();

private:
    QTemporaryDir dir_;
};

void TestPlaceNames::names_data() {
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QStringList>("expected");

    const QString roma = "'H501', 'C', 'Roma', 'RM', '1884-09-11', '9999-12-31'";
    QTest::newRow("by code, a state and a municipality")
        << placesWith({"'Z118', 'S', 'Jugoslavia', 'EE', '1861-01-01', '2004-01-01'", roma})
        << QStringList{"H501 C Roma (RM)", "Z118 S Jugoslavia (EE)"};
    QTest::newRow("of a code named twice, its latest row")
        << placesWith({"'A001', 'C', 'Nuovo', 'PD', '1950-01-01', '9999-12-31'",
                       "'A001', 'C', 'Vecchio', 'VE', '1861-01-01', '1950-01-01'"})
        << QStringList{"A001 C Nuovo (PD)"};
    QTest::newRow("no table") << QStringList{"CREATE TABLE Other (x)"} << QStringList{"no table"};
    QTest::newRow("no rows") << placesWith({}) << QStringList{"table Places holds no rows"};
    QTest::newRow("a column missing")
        << QStringList{"CREATE TABLE Places (code, kind, name, \"begin\", \"end\")"}
        << QStringList{"table Places has no column province"};
    QTest::newRow("a name that is NULL")
        << placesWith({roma, "'M272', 'C', NULL, 'RM', '1974-10-15', '9999-12-31'"})
        << QStringList{"row 2 of table Places: name is NULL"};
    QTest::newRow("a province with a line break")
        << placesWith({"'M272', 'C', 'Ciampino', 'R' || char(10) || 'M', '1974-10-15', "
                       "'9999-12-31'"})
        << QStringList{"row 1 of table Places: province holds a control character"};
    QTest::newRow("a kind of neither")
        << placesWith({"'M272', 'X', 'Ciampino', 'RM', '1974-10-15', '9999-12-31'"})
        << QStringList{"row 1 of table Places: kind is not C or S"};
    QTest::newRow("a code of another form")
        << placesWith({"'m272', 'C', 'Ciampino', 'RM', '1974-10-15', '9999-12-31'"})
        << QStringList{"row 1 of table Places: code is not a capital letter and three digits"};
}

void TestPlaceNames::names() {
    QFETCH(QStringList, statements);
    QFETCH(QStringList, expected);
    const QString path = dir_.filePath(QString(QTest::currentDataTag()) + ".mdb");
    QVERIFY(makeDatabase(path, statements));
    QCOMPARE(read(path), expected);
}

QTEST_APPLESS_MAIN(TestPlaceNames)
#include "test_place_names.moc"
