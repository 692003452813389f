#include "core/trim_spaces.h"
#include "draw_statistics.h"
#include "generator/person_blocks.h"
#include "generator/person_maker.h"

#include <QTest>

#include <algorithm>
#include <map>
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
