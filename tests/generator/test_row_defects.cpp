#include "core/taxcode.h"
#include "core/taxcode_check.h"
#include "directory/check_places.h"
#include "generator/row_defects.h"

#include <QTest>

#include <map>
#include <set>

namespace {

constexpr DateValue Today{2027, 1, 4};

larvanto::PlaceLives::Record record(const char* code, const char* name, DateValue begin,
                                    DateValue end) {
    return {code, 'C', name, "XX", {DayKey(begin), DayKey(end)}};
}

// By code, then begin, as the directory gives them. B100 was suppressed and made again, so it
// had ended by none of the persons' births; C300 began after them all, D400 only after the first.
std::vector<larvanto::PlaceLives::Record> fixturePlaces() {
    return {record("A001", "Old", {1861, 3, 17}, {1890, 1, 1}),
            record("B100", "Twice", {1861, 3, 17}, {1928, 1, 1}),
            record("B100", "Twice Again", {1946, 5, 1}, {9999, 12, 31}),
            record("H501", "Roma", {1884, 9, 11}, {9999, 12, 31}),
            record("C300", "New", {2019, 2, 1}, {9999, 12, 31}),
            record("D400", "Middle", {1980, 1, 1}, {1999, 1, 1}),
            record("E500", "Future", {2030, 1, 1}, {9999, 12, 31})};
}

struct Person {
    const char* surname;
    const char* givenName;
    DateValue birth;
    bool female;
    std::u16string code;
};

Person person(const char* surname, const char* givenName, DateValue birth, bool female) {
    const std::u16string code = CalcoloCodFis(QString::fromLatin1(surname).toStdU16String(),
                                              QString::fromLatin1(givenName).toStdU16String(),
                                              birth, female ? u"F" : u"M", u"H501");
    return {surname, givenName, birth, female, code};
}

} // namespace

class TestRowDefects : public QObject {
    Q_OBJECT

private slots:
    void share_data();
    void share();
    void smallerShareIsPartOfLarger();
    void seedMakesOtherRows();
    void readBack_data();
    void readBack();
    void kindWithoutPlaceIsDrawnAgain();
    void unknownCodeIsNoPlace();
};

void TestRowDefects::share_data() {
    QTest::addColumn<std::uint32_t>("share");
    QTest::newRow("none") << 0u;
    QTest::newRow("one in ten thousand") << 100u;
    QTest::newRow("10 %") << 100'000u;
    QTest::newRow("33.3333 %") << 333'333u;
    QTest::newRow("all") << 1'000'000u;
}

// The rows with a defect are the share asked for, and each kind comes about as often as the others.
void TestRowDefects::share() {
    QFETCH(std::uint32_t, share);
    const DefectPlaces places = DefectPlaces::fromRecords(fixturePlaces(), Today);
    const RowDefects defects(42, share, places, Today);
    const Person who = person("Rossi", "Mario", {1977, 3, 5}, false);
    constexpr int Rows = 400'000;
    std::map<CodeDefect, int> kinds;
    int carrying = 0;
    for (int row = 0; row < Rows; ++row) {
        const CodeDefect kind =
            defects.of(static_cast<std::uint64_t>(row), who.code, who.birth).kind;
        carrying += kind != CodeDefect::None ? 1 : 0;
        ++kinds[kind];
    }
    const double expected = share / 1e6;
    // Five standard deviations of the binomial count.
    const double tolerance = 5 * std::sqrt(expected * (1 - expected) / Rows) + 1e-9;
    QVERIFY2(std::abs(double(carrying) / Rows - expected) <= tolerance,
             qPrintable(QString("%1 of %2 rows").arg(carrying).arg(Rows)));
    if (share < 100'000)
        return;
    for (int kind = 1; kind <= CodeDefectKinds; ++kind) {
        const double each = double(carrying) / CodeDefectKinds;
        const int got = kinds[static_cast<CodeDefect>(kind)];
        QVERIFY2(std::abs(got - each) <= 5 * std::sqrt(each),
                 qPrintable(QString("%1: %2 of %3").arg(kind).arg(got).arg(carrying)));
    }
}

void TestRowDefects::smallerShareIsPartOfLarger() {
    const DefectPlaces places = DefectPlaces::fromRecords(fixturePlaces(), Today);
    const RowDefects tenth(7, 100'000, places, Today);
    const RowDefects half(7, 500'000, places, Today);
    const Person who = person("Bianchi", "Anna", {1990, 8, 20}, true);
    int inTenth = 0;
    for (std::uint64_t row = 0; row < 50'000; ++row) {
        const RowDefect small = tenth.of(row, who.code, who.birth);
        if (small.kind == CodeDefect::None)
            continue;
        ++inTenth;
        const RowDefect large = half.of(row, who.code, who.birth);
        QCOMPARE(large.kind, small.kind);
        QCOMPARE(large.code.view(), small.code.view());
        QCOMPARE(large.placeRow, small.placeRow);
    }
    QVERIFY(inTenth > 4000);
}

void TestRowDefects::seedMakesOtherRows() {
    const DefectPlaces places = DefectPlaces::fromRecords(fixturePlaces(), Today);
    const RowDefects one(1, 100'000, places, Today);
    const RowDefects two(2, 100'000, places, Today);
    const Person who = person("Rossi", "Mario", {1977, 3, 5}, false);
    int same = 0;
    int carrying = 0;
    for (std::uint64_t row = 0; row < 20'000; ++row) {
        const bool first = one.of(row, who.code, who.birth).kind != CodeDefect::None;
        const bool second = two.of(row, who.code, who.birth).kind != CodeDefect::None;
        carrying += first ? 1 : 0;
        same += first && second ? 1 : 0;
    }
    // Independent rows: about one in ten of the first seed's are the second's too.
    QVERIFY2(same < carrying / 5, qPrintable(QString("%1 of %2").arg(same).arg(carrying)));
}

void TestRowDefects::readBack_data() {
    QTest::addColumn<int>("who");
    QTest::newRow("a man of one century") << 0;
    QTest::newRow("a woman of one century") << 1;
    QTest::newRow("a man of both centuries") << 2;
}

// Every row's code, read back strictly against the row's fields (its place as the row shows it),
// gives the row's defect as its reason; the place a place defect shows is the place in its code.
void TestRowDefects::readBack() {
    QFETCH(int, who);
    const Person persons[] = {person("Rossi", "Mario", {1977, 3, 5}, false),
                              person("Bianchi", "Anna", {1990, 8, 20}, true),
                              person("Verdi", "Luca", {2001, 6, 9}, false)};
    const Person& row = persons[who];
    const std::vector<larvanto::PlaceLives::Record> records = fixturePlaces();
    const DefectPlaces places = DefectPlaces::fromRecords(records, Today);
    const CheckPlaces checker(records);
    const RowDefects defects(2027, 1'000'000, places, Today);
    char birth[11];
    std::snprintf(birth, sizeof birth, "%04d-%02d-%02d", row.birth.year, row.birth.month,
                  row.birth.day);
    std::set<CodeDefect> seen;
    std::set<std::string> placesShown;
    for (std::uint64_t index = 0; index < 20'000; ++index) {
        const RowDefect defect = defects.of(index, row.code, row.birth);
        seen.insert(defect.kind);
        std::string cadastral = "H501";
        if (defect.placeRow != RowDefect::NoPlace) {
            cadastral = records[defect.placeRow].code;
            placesShown.insert(cadastral);
            QCOMPARE(std::string(defect.code.view().substr(11, 4)), cadastral);
        }
        const std::string code(defect.code.view());
        CodeCheck check = checkTaxCode(code, Today, checker);
        compareFields(
            check, RowFields{row.surname, row.givenName, birth, row.female ? "F" : "M", cadastral});
        // A place that began after the birth date is a note; --strict makes it the reason.
        judgeStrictly(check);
        QVERIFY2(faultWord(check.fault) == defectWord(defect.kind),
                 qPrintable(QString::fromStdString(code) + " is " +
                            QString::fromLatin1(faultWord(check.fault)) + ", not " +
                            QString::fromLatin1(defectWord(defect.kind))));
    }
    QCOMPARE(int(seen.size()), CodeDefectKinds);
    // Ended before the birth: A001 (B100 never; for the birth of 2001, nothing had ended by
    // 1901 but A001). Began after: C300, and D400 after 1977 alone; E500 has not begun by today.
    const std::set<std::string> expected = who == 0 ? std::set<std::string>{"A001", "C300", "D400"}
                                                    : std::set<std::string>{"A001", "C300"};
    QString shown;
    for (const std::string& code : placesShown)
        shown += QString::fromStdString(code) + " ";
    QVERIFY2(placesShown == expected, qPrintable(shown));
}

// A person born before any place ended gets no place-date: the row's kind is drawn again.
void TestRowDefects::kindWithoutPlaceIsDrawnAgain() {
    const std::vector<larvanto::PlaceLives::Record> records = {
        record("H501", "Roma", {1884, 9, 11}, {9999, 12, 31})};
    const DefectPlaces places = DefectPlaces::fromRecords(records, Today);
    const RowDefects defects(5, 1'000'000, places, Today);
    const Person who = person("Rossi", "Mario", {1977, 3, 5}, false);
    std::map<CodeDefect, int> kinds;
    for (std::uint64_t index = 0; index < 24'000; ++index)
        ++kinds[defects.of(index, who.code, who.birth).kind];
    QCOMPARE(kinds.count(CodeDefect::PlaceDate), 0u);
    QCOMPARE(kinds.count(CodeDefect::PlaceLater), 0u);
    QCOMPARE(kinds.count(CodeDefect::None), 0u);
    QCOMPARE(int(kinds.size()), CodeDefectKinds - 2);
}

void TestRowDefects::unknownCodeIsNoPlace() {
    // Every code of N to Y but one is a place's.
    std::vector<larvanto::PlaceLives::Record> records;
    for (char letter = 'N'; letter <= 'Y'; ++letter) {
        for (int number = 0; number < 1000; ++number) {
            char code[5];
            std::snprintf(code, sizeof code, "%c%03d", letter, number);
            if (std::string_view(code) != "R417")
                records.push_back(record(code, "Taken", {1900, 1, 1}, {9999, 12, 31}));
        }
    }
    const DefectPlaces crowded = DefectPlaces::fromRecords(records, Today);
    for (std::uint64_t bits : {0ULL, 0x8000000000000000ULL, ~0ULL, 0x123456789abcdefULL}) {
        const auto code = crowded.unknownCode(bits);
        QVERIFY(code);
        QCOMPARE(std::string_view(code->data(), 4), std::string_view("R417"));
    }
    records.push_back(record("R417", "Last", {1900, 1, 1}, {9999, 12, 31}));
    QVERIFY(!DefectPlaces::fromRecords(records, Today).unknownCode(0));
    QVERIFY(DefectPlaces::fromRecords(records, Today).knows("R417"));
}

QTEST_APPLESS_MAIN(TestRowDefects)
#include "test_row_defects.moc"
