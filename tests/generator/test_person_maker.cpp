#include "core/taxcode.h"
#include "core/trim_spaces.h"
#include "draw_statistics.h"
#include "generator/person_blocks.h"
#include "generator/person_maker.h"

#include <QTest>

#include <algorithm>
#include <map>
#include <numeric>
#include <vector>

namespace {

using larvanto::MunicipalityRecord;

struct Hit {
    int first;
    int second;
    MunicipalityRecord record;
};

// Four pairs of the 441 complete to a municipality; every other pair misses.
const std::vector<Hit> fixtureHits = {
    {1, 2, {u"Abano Terme", u"PD", u"A001"}},
    {16, 13, {u"Roma", u"RM", u"H501"}},
    {16, 14, {u"Roma", u"RM", u"H501"}},
    {21, 21, {u"Zuglio", u"UD", u" M200 "}},
};

BirthplaceTable fixtureTable() {
    BirthplaceTable table;
    for (const Hit& hit : fixtureHits) {
        table.set(hit.first, hit.second, hit.record);
    }
    return table;
}

using Span = larvanto::PlaceLives::Span;

// The fixture's hits with lives: Abano Terme always, Roma from 1970 (both of its pairs), Zuglio
// until 1950. Of the 22,265 days a birth date may fall on, Roma has 31 years of 61 and Zuglio 10.
BirthplaceTable datedFixtureTable() {
    BirthplaceTable table = fixtureTable();
    const std::vector<Span> always{{DayKey(1861, 3, 17), DayKey(9999, 12, 31)}};
    const std::vector<Span> from1970{{DayKey(1970, 1, 1), DayKey(9999, 12, 31)}};
    const std::vector<Span> until1950{{DayKey(1861, 3, 17), DayKey(1950, 1, 1)}};
    table.setLives(1, 2, always);
    table.setLives(16, 13, from1970);
    table.setLives(16, 14, from1970);
    table.setLives(21, 21, until1950);
    return table;
}

std::int32_t dayOf(const Person& person) {
    return DayKey(person.birthDate.anno, person.birthDate.mese, person.birthDate.giorno);
}

std::vector<double> drawsOf(RandomSource& source, int reseeds) {
    std::vector<double> draws;
    for (int i = 0; i < reseeds; ++i) {
        source.reseed();
        draws.push_back(source.next());
        draws.push_back(source.next());
    }
    return draws;
}

} // namespace

class TestPersonMaker : public QObject {
    Q_OBJECT

private slots:
    void counterIsAClockThatCounts();
    void blocksDependOnSeedAndBlockAlone();
    void everyPersonStandsOnAHit();
    void hitsComeUniformly();
    void aBranchLeavesItsSourceAlone();
    void everyBirthplaceExistedOnTheBirthDate();
    void onlyImpossiblePersonsChange();
    void datedHitsComeAsTheirLivesAllow();
    void somePersonMustBePossible_data();
    void somePersonMustBePossible();
    void cadastralCodeTrimmedForTheTaxCode_data();
    void cadastralCodeTrimmedForTheTaxCode();
};

void TestPersonMaker::counterIsAClockThatCounts() {
    // The bulk source is the window's source with a clock that reads start + 1, start + 2, ...
    const std::uint64_t start = 0xfffffffffffffff0ULL; // wraps within the run
    std::uint64_t reading = start;
    RandomSource clocked(77, [&reading] { return ++reading; });
    RandomSource counting = RandomSource::withCounter(77, start);
    QCOMPARE(drawsOf(counting, 100), drawsOf(clocked, 100));
}

void TestPersonMaker::blocksDependOnSeedAndBlockAlone() {
    RandomSource first = blockSource(1, 5);
    RandomSource again = blockSource(1, 5);
    const auto draws = drawsOf(first, 20);
    QCOMPARE(drawsOf(again, 20), draws);
    RandomSource otherBlock = blockSource(1, 6);
    RandomSource otherSeed = blockSource(2, 5);
    QVERIFY(drawsOf(otherBlock, 20) != draws);
    QVERIFY(drawsOf(otherSeed, 20) != draws);
    // Seed and block must not trade places.
    RandomSource swapped = blockSource(5, 1);
    QVERIFY(drawsOf(swapped, 20) != draws);
}

void TestPersonMaker::everyPersonStandsOnAHit() {
    const BirthplaceTable table = fixtureTable();
    QCOMPARE(table.hits(), 4);
    RandomSource source = blockSource(3, 0);
    Person person;
    long long generations = 0;
    const int persons = 20'000;
    for (int i = 0; i < persons; ++i) {
        makePerson(source, table, person);
        generations += person.generations;
        QVERIFY(person.birthplace);
        QCOMPARE(person.birthplace,
                 table.at(person.letters.sceltaLettera1, person.letters.sceltaLettera2));
        QVERIFY(std::find(surnamePool.begin(), surnamePool.end(), person.surname.text) !=
                surnamePool.end());
        QVERIFY(std::find(givenNamePool.begin(), givenNamePool.end(), person.givenName.text) !=
                givenNamePool.end());
        QVERIFY(!isRejectedBirthDate(person.birthDate));
        QCOMPARE(person.mobile.text.size(), std::size_t{11});
        QVERIFY(person.residence.numero >= 1 && person.residence.numero <= 200);
        QCOMPARE(person.taxCode.size(), std::size_t{16});
    }
    // 4 hits in 441 pairs: a person takes 441 / 4 generations on average (sd of the mean ~0.8).
    const double mean = double(generations) / persons;
    QVERIFY2(std::abs(mean - 441.0 / 4) < 5, qPrintable(QString::number(mean)));
}

void TestPersonMaker::hitsComeUniformly() {
    // Drawing only letters until a hit must leave each hitting pair equally likely, as every
    // pair is when a generation draws all its fields.
    const BirthplaceTable table = fixtureTable();
    RandomSource source = blockSource(4, 0);
    Person person;
    std::map<int, double> counts;
    const int persons = 40'000;
    for (int i = 0; i < persons; ++i) {
        makePerson(source, table, person);
        counts[BirthplaceTable::pairIndex(person.letters.sceltaLettera1,
                                          person.letters.sceltaLettera2)] += 1;
    }
    QCOMPARE(counts.size(), fixtureHits.size());
    std::vector<double> observed;
    for (const auto& [pair, count] : counts) {
        observed.push_back(count);
    }
    const std::vector<double> expected(observed.size(), double(persons) / double(observed.size()));
    QVERIFY(chiSquare(observed, expected) < chiSquareBound(int(observed.size()) - 1));
}

void TestPersonMaker::aBranchLeavesItsSourceAlone() {
    RandomSource source = blockSource(9, 2);
    RandomSource twin = blockSource(9, 2);
    drawsOf(source, 3);
    drawsOf(twin, 3);
    RandomSource branch = source.branch();
    const auto branchDraws = drawsOf(branch, 20);
    const auto sourceDraws = drawsOf(source, 20);
    QCOMPARE(sourceDraws, drawsOf(twin, 20));
    QVERIFY(branchDraws != sourceDraws);
}

void TestPersonMaker::everyBirthplaceExistedOnTheBirthDate() {
    const BirthplaceTable table = datedFixtureTable();
    QVERIFY(table.checksDates());
    RandomSource source = blockSource(5, 0);
    Person person;
    long long generations = 0;
    long long impossible = 0;
    const int persons = 20'000;
    for (int i = 0; i < persons; ++i) {
        makePerson(source, table, person);
        generations += person.generations;
        impossible += person.impossible;
        const int pair = BirthplaceTable::pairIndex(person.letters.sceltaLettera1,
                                                    person.letters.sceltaLettera2);
        QVERIFY(person.birthplace);
        QVERIFY(table.existedOn(pair, dayOf(person)));
        const BirthDate& date = person.birthDate;
        QCOMPARE(person.taxCode, CalcoloCodFis(person.surname.text, person.givenName.text,
                                               DateValue{date.anno, date.mese, date.giorno},
                                               PersonSex, trimSpaces(person.birthplace->code)));
    }
    // Of the hitting generations (a quarter each pair), Roma's half lose 30 years of 61 and
    // Zuglio's quarter 51: 1 - (1 + 2 * 31/61 + 10/61) / 4 = 0.705 of them are rejected.
    const double rejected = double(impossible) / double(persons + impossible);
    QVERIFY2(std::abs(rejected - (1 - (1 + 2 * 31.0 / 61 + 10.0 / 61) / 4)) < 0.01,
             qPrintable(QString::number(rejected)));
    QVERIFY(generations > persons + impossible);
}

// The rule takes a person out where its birthplace did not exist, and nowhere else: the same seed
// makes the same person at every place where the undated directory's person was possible.
void TestPersonMaker::onlyImpossiblePersonsChange() {
    const BirthplaceTable undated = fixtureTable();
    const BirthplaceTable dated = datedFixtureTable();
    QVERIFY(!undated.checksDates());
    RandomSource old = blockSource(6, 3);
    RandomSource now = blockSource(6, 3);
    Person before;
    Person after;
    int changed = 0;
    for (int i = 0; i < 4096; ++i) {
        makePerson(old, undated, before);
        makePerson(now, dated, after);
        const int pair = BirthplaceTable::pairIndex(before.letters.sceltaLettera1,
                                                    before.letters.sceltaLettera2);
        const bool possible = dated.existedOn(pair, dayOf(before));
        QCOMPARE(before.impossible, 0);
        QCOMPARE(after.impossible > 0, !possible);
        if (possible) {
            QCOMPARE(after.taxCode, before.taxCode);
            QCOMPARE(after.mobile.text, before.mobile.text);
            QCOMPARE(after.residence.numero, before.residence.numero);
        } else {
            ++changed;
            QVERIFY(after.taxCode != before.taxCode);
        }
    }
    QVERIFY(changed > 0);
}

// A person's pair and birth date come as generations drawn whole until one is possible would give
// them: each pair in proportion to the share of birth dates on which its place existed.
void TestPersonMaker::datedHitsComeAsTheirLivesAllow() {
    const BirthplaceTable table = datedFixtureTable();
    RandomSource source = blockSource(7, 0);
    Person person;
    std::map<int, double> counts;
    std::vector<double> years(61);
    const int persons = 40'000;
    for (int i = 0; i < persons; ++i) {
        makePerson(source, table, person);
        const int pair = BirthplaceTable::pairIndex(person.letters.sceltaLettera1,
                                                    person.letters.sceltaLettera2);
        counts[pair] += 1;
        if (pair == BirthplaceTable::pairIndex(16, 13) ||
            pair == BirthplaceTable::pairIndex(16, 14)) {
            years[static_cast<std::size_t>(person.birthDate.anno - 1940)] += 1;
        }
    }
    const double weights[] = {1.0, 31.0 / 61, 31.0 / 61, 10.0 / 61};
    const double total = weights[0] + weights[1] + weights[2] + weights[3];
    std::vector<double> observed;
    std::vector<double> expected;
    int hit = 0;
    for (const auto& [pair, count] : counts) {
        observed.push_back(count);
        expected.push_back(persons * weights[hit++] / total);
    }
    QCOMPARE(observed.size(), std::size_t{4});
    QVERIFY(chiSquare(observed, expected) < chiSquareBound(3));
    // Roma's persons: none before 1970, every year from 1970 alike.
    const double roma =
        counts[BirthplaceTable::pairIndex(16, 13)] + counts[BirthplaceTable::pairIndex(16, 14)];
    QCOMPARE(std::accumulate(years.begin(), years.begin() + 30, 0.0), 0.0);
    const std::vector<double> romaYears(years.begin() + 30, years.end());
    QVERIFY(chiSquare(romaYears, std::vector<double>(31, roma / 31)) < chiSquareBound(30));
}

void TestPersonMaker::somePersonMustBePossible_data() {
    QTest::addColumn<int>("begin");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("possible");
    QTest::newRow("from 2001") << DayKey(2001, 1, 1) << DayKey(9999, 12, 31) << false;
    QTest::newRow("from the last day of 2000")
        << DayKey(2000, 12, 31) << DayKey(9999, 12, 31) << true;
    QTest::newRow("until the first day of 1940")
        << DayKey(1861, 3, 17) << DayKey(1940, 1, 1) << false;
    QTest::newRow("until the second day of 1940")
        << DayKey(1861, 3, 17) << DayKey(1940, 1, 2) << true;
    QTest::newRow("29 February 1960 alone") << DayKey(1960, 2, 29) << DayKey(1960, 3, 1) << false;
    QTest::newRow("from 29 February 1960 to 1 March")
        << DayKey(1960, 2, 29) << DayKey(1960, 3, 2) << true;
}

void TestPersonMaker::somePersonMustBePossible() {
    QFETCH(int, begin);
    QFETCH(int, end);
    QFETCH(bool, possible);
    BirthplaceTable table;
    table.set(16, 13, MunicipalityRecord{u"Roma", u"RM", u"H501"});
    table.set(16, 14, MunicipalityRecord{u"Roma", u"RM", u"H501"});
    QVERIFY(table.anyPersonPossible());
    const std::vector<Span> lives{{begin, end}};
    table.setLives(16, 13, lives);
    // A pair without lives named a place that never existed.
    table.setLives(16, 14, {});
    QCOMPARE(table.anyPersonPossible(), possible);
}

void TestPersonMaker::cadastralCodeTrimmedForTheTaxCode_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("plain") << "H501"
                           << "H501";
    QTest::newRow("spaces around") << "  H501 "
                                   << "H501";
    QTest::newRow("space inside") << "H5 01"
                                  << "H5 01";
    QTest::newRow("only spaces") << "   "
                                 << "";
    QTest::newRow("a tab is no space") << "\tH501"
                                       << "\tH501";
}

void TestPersonMaker::cadastralCodeTrimmedForTheTaxCode() {
    QFETCH(QString, code);
    QFETCH(QString, trimmed);
    const std::u16string text(reinterpret_cast<const char16_t*>(code.utf16()), code.size());
    const std::u16string_view got = trimSpaces(text);
    QCOMPARE(QString::fromUtf16(got.data(), qsizetype(got.size())), trimmed);
}

QTEST_APPLESS_MAIN(TestPersonMaker)
#include "test_person_maker.moc"
