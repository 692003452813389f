/*
 * Tests the register of places that joins the registry's table of lives with the agency's list of
 * states, and the parser of that list. Small records built here show which source answers for a
 * code and how a date is judged against a place with one life or two. Malformed lists must yield
 * no states at all, and the shipped list and directory are then checked together. Places are
 * compared as one line of text, so a mismatch shows name, province and source at once.
 */
#include "directory/agency_states.h"
#include "directory/check_places.h"

#include <QFile>
#include <QTest>

namespace {

// The first letter of the code decides the rest: Z259 becomes kind 'S' with province EE, M272
// becomes kind 'C' with province RM. The end is the first day that is no longer part of the life.
larvanto::PlaceLives::Record record(const char* code, const char* name, DateValue begin,
                                    DateValue end) {
    return {code,
            code[0] == 'Z' ? 'S' : 'C',
            name,
            code[0] == 'Z' ? "EE" : "RM",
            {DayKey(begin), DayKey(end)}};
}

// Ciampino from 1974; a municipality with two lives, merged away in 1928 and made again in 1947;
// Uzbekistan by the registry's code.
const std::vector<larvanto::PlaceLives::Record> records{
    record("M272", "Ciampino", {1974, 10, 15}, {9999, 12, 31}),
    record("A100", "Twice", {1861, 1, 1}, {1928, 1, 1}),
    record("A100", "Twice", {1947, 1, 1}, {9999, 12, 31}),
    record("Z259", "Uzbekistan", {1861, 1, 1}, {9999, 12, 31}),
};

// Z259 is in the records too, spelt Uzbekistan there and UZBEKISTAN here, so the name in an answer
// tells which source gave it.
const std::vector<AgencyState> agency{
    {"Z143", "UZBEKISTAN", false},
    {"Z259", "UZBEKISTAN", true},
};

// The words state and agency appear only when their flags are set, so an unexpected flag fails the
// comparison just as a wrong name does.
QString described(const std::optional<PlaceRegister::Place>& place) {
    if (!place)
        return "none";
    return QString::fromUtf8(place->name) + " " + QString::fromUtf8(place->province) +
           (place->state ? " state" : "") + (place->agency ? " agency" : "");
}

} // namespace

class TestCheckPlaces : public QObject {
    Q_OBJECT

private slots:
    void findsTheTableThenTheAgency();
    void lives_data();
    void lives();
    void agencyListForm_data();
    void agencyListForm();
    void shippedAgencyList();
};

// A code of the table is the table's, even where the agency has it too; one the table lacks is
// the agency's, with its name.
void TestCheckPlaces::findsTheTableThenTheAgency() {
    const CheckPlaces places(records, agency);
    QCOMPARE(described(places.find("Z259")), QString("Uzbekistan EE state"));
    QCOMPARE(described(places.find("Z143")), QString("UZBEKISTAN EE state agency"));
    QCOMPARE(described(places.find("M272")), QString("Ciampino RM"));
    QCOMPARE(described(places.find("Z999")), QString("none"));
    // An agency code has no dates: any day will do.
    QVERIFY(places.existedOn("Z143", {1, 1, 1}));
    QVERIFY(places.existedOn("Z143", {9999, 12, 30}));
}

void TestCheckPlaces::lives_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("after");
    // A fixed today keeps the expected values independent of the clock.
    const QDate today(2026, 6, 15);
    QTest::newRow("before it began") << "M272" << QDate(1960, 1, 1) << today << false << true;
    QTest::newRow("its first day") << "M272" << QDate(1974, 10, 15) << today << true << true;
    QTest::newRow("the day before its first")
        << "M272" << QDate(1974, 10, 14) << today << false << true;
    // Today is one day before the place began on 1974-10-15, so it does not yet exist and cannot
    // count as a later place either. The next row moves today by that one day and turns the answer
    // to true.
    QTest::newRow("began after today")
        << "M272" << QDate(1960, 1, 1) << QDate(1974, 10, 14) << false << false;
    QTest::newRow("began on today")
        << "M272" << QDate(1960, 1, 1) << QDate(1974, 10, 15) << false << true;
    // 1930 lies after the end of the first life in 1928; existedAfter is true because of the
    // second life, from 1947.
    QTest::newRow("between two lives") << "A100" << QDate(1930, 1, 1) << today << false << true;
    QTest::newRow("the last day of the first life")
        << "A100" << QDate(1927, 12, 31) << today << true << true;
    // The end day is excluded, so existedOn is already false on 1928-01-01, while the day before,
    // in the row above, still gives true.
    QTest::newRow("the day the first life ended")
        << "A100" << QDate(1928, 1, 1) << today << false << true;
}

// existedOn and existedAfter over the spans of each life, the end day not a day of it.
void TestCheckPlaces::lives() {
    QFETCH(QString, code);
    QFETCH(QDate, date);
    QFETCH(QDate, today);
    QFETCH(bool, on);
    QFETCH(bool, after);
    const CheckPlaces places(records, agency);
    const QByteArray bytes = code.toLatin1();
    // The view points into bytes, which must therefore outlive the calls below. Each code in the
    // rows has four characters.
    const std::string_view view(bytes.constData(), 4);
    const DateValue day{date.year(), date.month(), date.day()};
    const DateValue now{today.year(), today.month(), today.day()};
    QCOMPARE(places.existedOn(view, day), on);
    QCOMPARE(places.existedAfter(view, day, now), after);
}

void TestCheckPlaces::agencyListForm_data() {
    QTest::addColumn<QByteArray>("tsv");
    QTest::addColumn<int>("states");
    const QByteArray header = "code\tname\tcurrent\n";
    QTest::newRow("two") << header + "Z100\tALBANIA\t1\nZ143\tUZBEKISTAN\t0\n" << 2;
    // A list without states is well formed, yet it counts 0 just as a refused list does; the count
    // alone cannot tell the two apart.
    QTest::newRow("header only") << header << 0;
    QTest::newRow("no header") << QByteArray("Z100\tALBANIA\t1\n") << 0;
    QTest::newRow("not sorted") << header + "Z143\tUZBEKISTAN\t0\nZ100\tALBANIA\t1\n" << 0;
    // A single bad line empties the whole result: the first line here is sound, but the expected
    // count is 0, not 1.
    QTest::newRow("a code twice") << header + "Z100\tALBANIA\t1\nZ100\tALBANIA\t1\n" << 0;
    QTest::newRow("no state code") << header + "H501\tROMA\t1\n" << 0;
    QTest::newRow("current not 0 or 1") << header + "Z100\tALBANIA\tyes\n" << 0;
    QTest::newRow("an empty name") << header + "Z100\t\t1\n" << 0;
    QTest::newRow("two fields") << header + "Z100\t1\n" << 0;
    QTest::newRow("no last LF") << header + "Z100\tALBANIA\t1" << 0;
}

void TestCheckPlaces::agencyListForm() {
    QFETCH(QByteArray, tsv);
    QFETCH(int, states);
    QCOMPARE(
        int(parseAgencyStates(std::string_view(tsv.constData(), std::size_t(tsv.size()))).size()),
        states);
}

// The list compiled in is the whole of data/agency_states.tsv and holds the codes the registry's
// table gives otherwise; the shipped directory lacks them, so they come from the agency.
void TestCheckPlaces::shippedAgencyList() {
    QFile file(LARVANTO_AGENCY_STATES_LIST);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray lines = file.readAll();
    // Each line ends with LF and the first is the header, so a file with three LFs holds two
    // states.
    QCOMPARE(qsizetype(agencyStates().size()), lines.count('\n') - 1);

    auto loaded = CheckPlaces::load(LARVANTO_DIRECTORY_FILE);
    QVERIFY(std::holds_alternative<CheckPlaces>(loaded));
    const CheckPlaces& places = std::get<CheckPlaces>(loaded);
    // Z143 and Z259 name the same state, as Z136 and Z254 do below: the first of each pair is
    // answered by the agency, the second by the directory's table.
    QCOMPARE(described(places.find("Z143")), QString("UZBEKISTAN EE state agency"));
    QCOMPARE(described(places.find("Z136")), QString("GEORGIA EE state agency"));
    QCOMPARE(described(places.find("Z259")), QString("Uzbekistan EE state"));
    QCOMPARE(described(places.find("Z254")), QString("Georgia EE state"));
    QCOMPARE(described(places.find("Z118")),
             QString("Repubblica Socialista Federale di Jugoslavia EE state"));
    QCOMPARE(described(places.find("Z135")), QString("Unione Sovietica EE state"));
}

QTEST_APPLESS_MAIN(TestCheckPlaces)
#include "test_check_places.moc"
