/*
 * Checks DayWeights against a plain walk over the same lives. The walk defines the right answer:
 * walkedTotal adds up the weights that exist on a day, and walkedPick finds the life a number
 * below that total falls in. Small hand-written lists are compared number by number, and a large
 * random one by samples.
 */
#include "generator/day_weights.h"

#include <QTest>

#include <random>
#include <vector>

using Life = DayWeights::Life;
using Lives = std::vector<Life>;

namespace {

// What the draw did before DayWeights: a walk over every life in order, counting the weights of
// those that exist on the day.
std::uint64_t walkedTotal(const Lives& lives, std::int32_t day) {
    std::uint64_t total = 0;
    for (const Life& life : lives)
        total += life.begin <= day && day < life.end ? life.weight : 0;
    return total;
}

// Gives the index of the life that holds the number below. With weights 3, 1 and 7 alive, 3 falls
// to index 1 and 4 to index 2. A weight of 0 is passed over, as no unsigned number is less than 0.
// The caller must keep below under the day's total, or the 0 at the end is returned as if it were
// a pick.
std::uint32_t walkedPick(const Lives& lives, std::int32_t day, std::uint64_t below) {
    for (std::uint32_t i = 0; i < lives.size(); ++i) {
        const std::uint64_t weight =
            lives[i].begin <= day && day < lives[i].end ? lives[i].weight : 0;
        if (below < weight)
            return i;
        below -= weight;
    }
    return 0;
}

} // namespace

// Qt Test keeps a column's values as QVariant, so addColumn and QFETCH need Lives as a metatype.
Q_DECLARE_METATYPE(Lives)

class TestDayWeights : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the slot ending in _data first, then the test itself once for each row.
    void pickAsTheWalkDid_data();
    void pickAsTheWalkDid();
    void manyShortLives();
};

void TestDayWeights::pickAsTheWalkDid_data() {
    QTest::addColumn<Lives>("lives");
    QTest::newRow("one life") << Lives{{10, 20, 5}};
    QTest::newRow("lives that meet") << Lives{{0, 10, 3}, {10, 20, 4}, {20, 30, 5}};
    QTest::newRow("lives that overlap") << Lives{{0, 15, 3}, {5, 20, 1}, {5, 6, 7}};
    QTest::newRow("a weight of 0 between") << Lives{{0, 30, 2}, {0, 30, 0}, {0, 30, 2}};
    QTest::newRow("one day each") << Lives{{3, 4, 9}, {4, 5, 1}, {3, 4, 1}, {5, 6, 2}};
    QTest::newRow("an odd number of places")
        << Lives{{0, 9, 1}, {1, 8, 2}, {2, 7, 3}, {3, 6, 4}, {4, 5, 5}};
}

// Every day, every number below the day's total falls where the walk took it.
void TestDayWeights::pickAsTheWalkDid() {
    QFETCH(Lives, lives);
    const DayWeights weights(lives);
    // The rows' lives lie between day 0 and day 29, so the range also covers days before and after
    // them all, where the total must be 0.
    for (std::int32_t day = -2; day < 32; ++day) {
        const std::uint64_t total = walkedTotal(lives, day);
        QCOMPARE(weights.total(day), total);
        for (std::uint64_t below = 0; below < total; ++below)
            QCOMPARE(weights.pick(day, below), walkedPick(lives, day, below));
    }
}

// The hostile shape: thousands of one-day lives among a few long ones.
void TestDayWeights::manyShortLives() {
    std::mt19937 random(7);
    Lives lives;
    for (int i = 0; i < 5000; ++i) {
        const auto day = static_cast<std::int32_t>(random() % 3000);
        lives.push_back({day, day + 1, 1 + static_cast<std::uint32_t>(random() % 50000)});
        // The first round already adds a life over all 3000 days, so no day has a total of 0.
        if (i % 1000 == 0)
            lives.push_back({0, 3000, 1 + static_cast<std::uint32_t>(random() % 1000)});
    }
    const DayWeights weights(lives);
    for (int trial = 0; trial < 2000; ++trial) {
        const auto day = static_cast<std::int32_t>(random() % 3000);
        const std::uint64_t total = walkedTotal(lives, day);
        QCOMPARE(weights.total(day), total);
        // Needs a total above 0, which the long lives guarantee for each day drawn.
        const std::uint64_t below = random() % total;
        QCOMPARE(weights.pick(day, below), walkedPick(lives, day, below));
    }
}

QTEST_APPLESS_MAIN(TestDayWeights)
#include "test_day_weights.moc"
