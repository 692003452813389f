#include "generator/random_source.h"

#include <QTest>

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr std::uint64_t seed = 0x5eed;

// A clock that only moves when the test says so.
struct ManualClock {
    std::shared_ptr<std::uint64_t> reading = std::make_shared<std::uint64_t>(1'000'000);

    RandomSource::Clock clock() const {
        return [reading = reading] { return *reading; };
    }
};

std::vector<double> drawsOf(RandomSource& source, int count) {
    std::vector<double> draws;
    for (int i = 0; i < count; ++i) {
        draws.push_back(source.next());
    }
    return draws;
}

} // namespace

class TestRandomSource : public QObject {
    Q_OBJECT

private slots:
    void nextIsUniformInHalfOpenUnitInterval();
    void nextCarriesFiftyThreeRandomBits();
    void nextTimesIsNextTimesN();
    void sameSeedAndClockRepeatTheSequence();
    void reseedsAtOneClockReadingKeepVarying_data();
    void reseedsAtOneClockReadingKeepVarying();
    void everyConsecutiveReseedMovesTheState();
    void reseedMixesInTheClockReadingOfThatMoment();
    void reseedKeepsThePriorState();
    void systemSourcesAreSeededApart();
};

void TestRandomSource::nextIsUniformInHalfOpenUnitInterval() {
    RandomSource source(seed, ManualClock{}.clock());
    const int count = 1'000'000;
    double sum = 0;
    double sumOfSquares = 0;
    for (int i = 0; i < count; ++i) {
        const double r = source.next();
        QVERIFY2(r >= 0.0 && r < 1.0, qPrintable(QString::number(r, 'g', 17)));
        sum += r;
        sumOfSquares += r * r;
    }
    const double mean = sum / count;
    const double variance = sumOfSquares / count - mean * mean;
    // Standard errors are about 0.0003 for the mean and 0.0001 for the variance.
    QVERIFY2(std::abs(mean - 0.5) < 0.002, qPrintable(QString::number(mean)));
    QVERIFY2(std::abs(variance - 1.0 / 12.0) < 0.001, qPrintable(QString::number(variance)));
}

void TestRandomSource::nextCarriesFiftyThreeRandomBits() {
    RandomSource source(seed, ManualClock{}.clock());
    const int count = 100'000;
    int lowestBitSet = 0;
    for (int i = 0; i < count; ++i) {
        const double scaled = std::ldexp(source.next(), 53);
        QCOMPARE(std::floor(scaled), scaled);
        lowestBitSet += static_cast<int>(std::fmod(scaled, 2.0));
    }
    QVERIFY2(lowestBitSet > count * 0.48 && lowestBitSet < count * 0.52,
             qPrintable(QString::number(lowestBitSet)));
}

void TestRandomSource::nextTimesIsNextTimesN() {
    // The draws use nextTimes(n) for next() * n: the two must agree to the last bit, over the
    // ranges the draws use.
    for (const int n : {8, 9, 12, 21, 25, 30, 31, 200, 2000}) {
        RandomSource a(seed + n, ManualClock{}.clock());
        RandomSource b(seed + n, ManualClock{}.clock());
        for (int i = 0; i < 200'000; ++i) {
            const double product = a.next() * n;
            QCOMPARE(b.nextTimes(n), product);
        }
    }
}

void TestRandomSource::sameSeedAndClockRepeatTheSequence() {
    RandomSource first(seed, ManualClock{}.clock());
    RandomSource second(seed, ManualClock{}.clock());
    RandomSource otherSeed(seed + 1, ManualClock{}.clock());
    for (int round = 0; round < 50; ++round) {
        first.reseed();
        second.reseed();
        otherSeed.reseed();
        const auto draws = drawsOf(first, 7);
        QCOMPARE(drawsOf(second, 7), draws);
        QVERIFY(drawsOf(otherSeed, 7) != draws);
    }
}

void TestRandomSource::reseedsAtOneClockReadingKeepVarying_data() {
    QTest::addColumn<int>("drawsBetween");
    QTest::newRow("one draw after each reseed") << 0;
    QTest::newRow("two more draws between reseeds") << 2;
    QTest::newRow("seven more draws between reseeds") << 7;
}

void TestRandomSource::reseedsAtOneClockReadingKeepVarying() {
    QFETCH(int, drawsBetween);
    RandomSource source(seed, ManualClock{}.clock());
    const int reseeds = 5000;
    std::set<double> firstDrawsAfterReseed;
    for (int i = 0; i < reseeds; ++i) {
        source.reseed();
        firstDrawsAfterReseed.insert(source.next());
        drawsOf(source, drawsBetween);
    }
    QCOMPARE(firstDrawsAfterReseed.size(), std::size_t{reseeds});
}

void TestRandomSource::everyConsecutiveReseedMovesTheState() {
    // A reseed that merely xors the clock in would undo itself at the second reseed.
    std::set<double> drawAfterReseeds;
    const int maxReseeds = 16;
    for (int reseeds = 0; reseeds <= maxReseeds; ++reseeds) {
        RandomSource source(seed, ManualClock{}.clock());
        for (int i = 0; i < reseeds; ++i) {
            source.reseed();
        }
        drawAfterReseeds.insert(source.next());
    }
    QCOMPARE(drawAfterReseeds.size(), std::size_t{maxReseeds + 1});
}

void TestRandomSource::reseedMixesInTheClockReadingOfThatMoment() {
    ManualClock sameClock;
    ManualClock laterClock;
    RandomSource reference(seed, ManualClock{}.clock());
    RandomSource same(seed, sameClock.clock());
    RandomSource later(seed, laterClock.clock());
    *laterClock.reading += 1;

    reference.reseed();
    same.reseed();
    later.reseed();
    const auto draws = drawsOf(reference, 4);
    QCOMPARE(drawsOf(same, 4), draws);
    QVERIFY(drawsOf(later, 4) != draws);
}

void TestRandomSource::reseedKeepsThePriorState() {
    // A reseed that replaced the state with the clock reading would make these two agree.
    RandomSource first(seed, ManualClock{}.clock());
    RandomSource second(seed + 1, ManualClock{}.clock());
    first.reseed();
    second.reseed();
    QVERIFY(drawsOf(first, 4) != drawsOf(second, 4));
}

void TestRandomSource::systemSourcesAreSeededApart() {
    RandomSource first = RandomSource::fromSystem();
    RandomSource second = RandomSource::fromSystem();
    const auto draws = drawsOf(first, 4);
    QVERIFY(drawsOf(second, 4) != draws);
    first.reseed();
    const double afterReseed = first.next();
    QVERIFY(afterReseed >= 0.0 && afterReseed < 1.0);
}

QTEST_APPLESS_MAIN(TestRandomSource)
#include "test_random_source.moc"
