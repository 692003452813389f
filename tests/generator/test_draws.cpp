#include "draw_statistics.h"
#include "generator/draws.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

using PoolDrawFunction = PoolDraw (*)(RandomSource&);
using NamePool = std::array<std::u16string_view, 30>;
Q_DECLARE_METATYPE(PoolDrawFunction)
Q_DECLARE_METATYPE(const NamePool*)

namespace {

QString toQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

std::vector<double> uniformExpectation(std::size_t cells, double total) {
    return std::vector<double>(cells, total / static_cast<double>(cells));
}

void verifyFair(const std::vector<double>& observed, const std::vector<double>& expected,
                int degreesOfFreedom) {
    const double statistic = chiSquare(observed, expected);
    const double bound = chiSquareBound(degreesOfFreedom);
    QVERIFY2(statistic < bound,
             qPrintable(QStringLiteral("chi-square %1 over %2").arg(statistic).arg(bound)));
}

QString dayMonth(int day, int month) {
    return QStringLiteral("%1/%2").arg(day).arg(month);
}

QSet<QString> allowedDayMonthPairs() {
    const std::array<int, 12> daysInMonth{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    QSet<QString> pairs;
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= daysInMonth[static_cast<std::size_t>(month - 1)]; ++day) {
            pairs.insert(dayMonth(day, month));
        }
    }
    return pairs;
}

} // namespace

class TestDraws : public QObject {
    Q_OBJECT

private slots:
    void integerDrawCoversExactlyKToKPlusNMinusOne_data();
    void integerDrawCoversExactlyKToKPlusNMinusOne();
    void namePoolsFollowSlotMultiplicity_data();
    void namePoolsFollowSlotMultiplicity();
    void letterTableSkipsJKWXYAndMapsTheThirdSlotToEmpty();
    void lookupsOutsideTheirTablesAreEmpty();
    void birthplaceLettersAreFairAndMayRepeat();
    void birthDatesAreEveryValidDayOfEveryYearAlike();
    void rejectedBirthDateAttemptIsNotDrawnAgainUnchanged();
    void birthDateIsTheFirstAttemptNotRejected();
    void mobileNumbersUseTheEightPrefixesAndDigitsZeroToEight();
    void mobileDigitsVaryWithinOneClockTick();
    void residenceDrawsEveryStreetAndHouseNumberAlike();
    void addressJoinsMunicipalityStreetAndNumber_data();
    void addressJoinsMunicipalityStreetAndNumber();
};

void TestDraws::integerDrawCoversExactlyKToKPlusNMinusOne_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("k");
    QTest::newRow("n=1 k=5 always 5") << 1 << 5;
    QTest::newRow("n=9 k=0 digits") << 9 << 0;
    QTest::newRow("n=31 k=1 days") << 31 << 1;
    QTest::newRow("n=2000 k=1000 years") << 2000 << 1000;
    QTest::newRow("n=3 k=-1 negative start") << 3 << -1;
}

void TestDraws::integerDrawCoversExactlyKToKPlusNMinusOne() {
    QFETCH(int, n);
    QFETCH(int, k);
    RandomSource source = frozenSource();
    std::vector<int> counts(static_cast<std::size_t>(n));
    const int draws = 40 * n + 1000;
    for (int i = 0; i < draws; ++i) {
        const int value = drawInteger(source, n, k);
        QVERIFY2(value >= k && value < k + n, qPrintable(QString::number(value)));
        ++counts[static_cast<std::size_t>(value - k)];
    }
    QCOMPARE(std::count(counts.begin(), counts.end(), 0), 0);
}

void TestDraws::namePoolsFollowSlotMultiplicity_data() {
    QTest::addColumn<PoolDrawFunction>("draw");
    QTest::addColumn<const NamePool*>("pool");
    QTest::addColumn<QStringList>("twoSlotNames");
    QTest::newRow("given names, Nicola and Marino twice")
        << &drawGivenName << &givenNamePool << QStringList{"Nicola", "Marino"};
    QTest::newRow("surnames, Fattori twice")
        << &drawSurname << &surnamePool << QStringList{"Fattori"};
}

void TestDraws::namePoolsFollowSlotMultiplicity() {
    QFETCH(PoolDrawFunction, draw);
    QFETCH(const NamePool*, pool);
    QFETCH(QStringList, twoSlotNames);
    RandomSource source = frozenSource();
    const int draws = 60'000;
    QMap<QString, double> counts;
    for (int i = 0; i < draws; ++i) {
        const PoolDraw drawn = draw(source);
        QVERIFY2(drawn.scelta >= 1 && drawn.scelta <= 30,
                 qPrintable(QString::number(drawn.scelta)));
        QCOMPARE(toQString(drawn.text),
                 toQString((*pool)[static_cast<std::size_t>(drawn.scelta - 1)]));
        counts[toQString(drawn.text)] += 1;
    }
    QCOMPARE(counts.size(), 30 - twoSlotNames.size());
    std::vector<double> observed;
    std::vector<double> expected;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        observed.push_back(it.value());
        expected.push_back(draws * (twoSlotNames.contains(it.key()) ? 2.0 : 1.0) / 30.0);
    }
    verifyFair(observed, expected, static_cast<int>(observed.size()) - 1);
}

void TestDraws::letterTableSkipsJKWXYAndMapsTheThirdSlotToEmpty() {
    int selector = 0;
    for (char16_t letter = u'a'; letter <= u'z'; ++letter) {
        if (std::u16string_view(u"jkwxy").find(letter) != std::u16string_view::npos) {
            continue;
        }
        ++selector;
        QCOMPARE(toQString(letterAt(selector)), QString(QChar(letter)));
    }
    QCOMPARE(selector, 21);
    QVERIFY(letterAt(0).empty());
    QVERIFY(letterAt(22).empty());
}

void TestDraws::lookupsOutsideTheirTablesAreEmpty() {
    QVERIFY(givenNameAt(0).empty());
    QVERIFY(givenNameAt(31).empty());
    QVERIFY(surnameAt(0).empty());
    QVERIFY(surnameAt(31).empty());
    QVERIFY(streetAt(0).empty());
    QVERIFY(streetAt(26).empty());
    QCOMPARE(mobilePrefixAt(0), 0);
    QCOMPARE(mobilePrefixAt(9), 0);
}

void TestDraws::birthplaceLettersAreFairAndMayRepeat() {
    RandomSource source = frozenSource();
    const int draws = 42'000;
    std::vector<double> first(21);
    std::vector<double> second(21);
    int equalPairs = 0;
    for (int i = 0; i < draws; ++i) {
        const BirthplaceLetters letters = drawBirthplaceLetters(source);
        QVERIFY(letters.sceltaLettera1 >= 1 && letters.sceltaLettera1 <= 21);
        QVERIFY(letters.sceltaLettera2 >= 1 && letters.sceltaLettera2 <= 21);
        QCOMPARE(toQString(letters.lettera1), toQString(letterAt(letters.sceltaLettera1)));
        QCOMPARE(toQString(letters.lettera2), toQString(letterAt(letters.sceltaLettera2)));
        first[static_cast<std::size_t>(letters.sceltaLettera1 - 1)] += 1;
        second[static_cast<std::size_t>(letters.sceltaLettera2 - 1)] += 1;
        equalPairs += letters.sceltaLettera1 == letters.sceltaLettera2 ? 1 : 0;
    }
    verifyFair(first, uniformExpectation(21, draws), 20);
    verifyFair(second, uniformExpectation(21, draws), 20);
    // Independent letters agree one time in 21: 2,000 here, give or take 45.
    QVERIFY2(equalPairs > 1700 && equalPairs < 2300, qPrintable(QString::number(equalPairs)));
}

void TestDraws::birthDatesAreEveryValidDayOfEveryYearAlike() {
    RandomSource source = frozenSource();
    const int draws = 36'500;
    std::vector<double> years(61);
    QHash<QString, double> pairs;
    for (int i = 0; i < draws; ++i) {
        const BirthDate date = drawBirthDate(source);
        QVERIFY2(date.anno >= 1940 && date.anno <= 2000, qPrintable(QString::number(date.anno)));
        years[static_cast<std::size_t>(date.anno - 1940)] += 1;
        pairs[dayMonth(date.giorno, date.mese)] += 1;
    }
    QCOMPARE(std::count(years.begin(), years.end(), 0.0), 0);
    verifyFair(years, uniformExpectation(61, draws), 60);

    const QSet<QString> allowed = allowedDayMonthPairs();
    QCOMPARE(allowed.size(), 365);
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
        QVERIFY2(allowed.contains(it.key()), qPrintable(it.key()));
    }
    QCOMPARE(pairs.size(), 365);
    std::vector<double> observed;
    for (const double count : pairs) {
        observed.push_back(count);
    }
    verifyFair(observed, uniformExpectation(365, draws), 364);
}

void TestDraws::rejectedBirthDateAttemptIsNotDrawnAgainUnchanged() {
    RandomSource source = frozenSource();
    BirthDate previous = drawBirthDateAttempt(source);
    int rejected = 0;
    int repeatedAfterRejection = 0;
    for (int i = 0; i < 20'000; ++i) {
        const BirthDate attempt = drawBirthDateAttempt(source);
        if (isRejectedBirthDate(previous)) {
            ++rejected;
            repeatedAfterRejection += attempt == previous ? 1 : 0;
        }
        previous = attempt;
    }
    QVERIFY2(rejected > 19'000, qPrintable(QString::number(rejected)));
    // A fair repeat has a chance of 1 in 744,000 an attempt.
    QVERIFY2(repeatedAfterRejection <= 1, qPrintable(QString::number(repeatedAfterRejection)));
}

// drawBirthDate tests the year on the draw's bits before it takes the numbers: the same dates, and
// the same draws after them, as attempts taken whole until one is not rejected.
void TestDraws::birthDateIsTheFirstAttemptNotRejected() {
    QCOMPARE(integerOf(FirstYearBits - 1, 2000, 1000), 1939);
    QCOMPARE(integerOf(FirstYearBits, 2000, 1000), 1940);
    QCOMPARE(integerOf(PastYearBits - 1, 2000, 1000), 2000);
    QCOMPARE(integerOf(PastYearBits, 2000, 1000), 2001);
    RandomSource fast = frozenSource();
    RandomSource whole = frozenSource();
    for (int i = 0; i < 2'000; ++i) {
        const BirthDate date = drawBirthDate(fast);
        BirthDate attempt = drawBirthDateAttempt(whole);
        while (isRejectedBirthDate(attempt)) {
            attempt = drawBirthDateAttempt(whole);
        }
        QCOMPARE(date, attempt);
        QCOMPARE(fast.next53(), whole.next53());
    }
}

void TestDraws::mobileNumbersUseTheEightPrefixesAndDigitsZeroToEight() {
    const QRegularExpression form(QStringLiteral("^(328|347|349|329|333|338|330|340)-[0-8]{7}$"));
    const std::array<int, 8> prefixes{328, 347, 349, 329, 333, 338, 330, 340};
    RandomSource source = frozenSource();
    const int draws = 24'000;
    std::vector<double> prefixCounts(8);
    std::vector<double> digitCounts(7 * 9);
    for (int i = 0; i < draws; ++i) {
        const MobileNumber number = drawMobileNumber(source);
        const QString text = QString::fromStdU16String(number.text);
        QVERIFY2(form.match(text).hasMatch(), qPrintable(text));
        QCOMPARE(number.numero, text.left(3).toShort());
        QCOMPARE(number.cifra, text.right(1).toShort());
        QCOMPARE(number.conta, 7);
        const auto prefix = std::find(prefixes.begin(), prefixes.end(), number.numero);
        prefixCounts[static_cast<std::size_t>(prefix - prefixes.begin())] += 1;
        for (int position = 0; position < 7; ++position) {
            const int digit = text.at(4 + position).digitValue();
            digitCounts[static_cast<std::size_t>(position * 9 + digit)] += 1;
        }
    }
    verifyFair(prefixCounts, uniformExpectation(8, draws), 7);
    verifyFair(digitCounts, std::vector<double>(7 * 9, draws / 9.0), 7 * 8);
}

void TestDraws::mobileDigitsVaryWithinOneClockTick() {
    RandomSource source = frozenSource();
    const int draws = 20'000;
    int equalNeighbours = 0;
    for (int i = 0; i < draws; ++i) {
        const std::u16string text = drawMobileNumber(source).text;
        for (std::size_t position = 4; position + 1 < text.size(); ++position) {
            equalNeighbours += text[position] == text[position + 1] ? 1 : 0;
        }
    }
    // 120,000 neighbouring pairs, one in 9 equal: 13,333, give or take 110.
    QVERIFY2(equalNeighbours > 12'500 && equalNeighbours < 14'200,
             qPrintable(QString::number(equalNeighbours)));
}

void TestDraws::residenceDrawsEveryStreetAndHouseNumberAlike() {
    RandomSource source = frozenSource();
    const int draws = 50'000;
    std::vector<double> streets(25);
    std::vector<double> houseNumbers(200);
    for (int i = 0; i < draws; ++i) {
        const Residence residence = drawResidence(source);
        QVERIFY(residence.scelta >= 1 && residence.scelta <= 25);
        QVERIFY2(residence.numero >= 1 && residence.numero <= 200,
                 qPrintable(QString::number(residence.numero)));
        QCOMPARE(toQString(residence.nomeVia), toQString(streetAt(residence.scelta)));
        streets[static_cast<std::size_t>(residence.scelta - 1)] += 1;
        houseNumbers[static_cast<std::size_t>(residence.numero - 1)] += 1;
    }
    QCOMPARE(std::count(houseNumbers.begin(), houseNumbers.end(), 0.0), 0);
    verifyFair(streets, uniformExpectation(25, draws), 24);
    verifyFair(houseNumbers, uniformExpectation(200, draws), 199);
}

void TestDraws::addressJoinsMunicipalityStreetAndNumber_data() {
    QTest::addColumn<QString>("comune");
    QTest::addColumn<QString>("nomeVia");
    QTest::addColumn<int>("numero");
    QTest::addColumn<QString>("address");
    QTest::newRow("completed municipality") << "Roma"
                                            << "Picasso" << 12 << "Roma - Via Picasso 12";
    QTest::newRow("typed letters only") << "pr"
                                        << "Volta" << 7 << "pr - Via Volta 7";
    QTest::newRow("empty municipality") << ""
                                        << "Praga" << 1 << " - Via Praga 1";
    QTest::newRow("street of two words, number 200")
        << "Reggio nell'Emilia"
        << "Del Pinguino" << 200 << "Reggio nell'Emilia - Via Del Pinguino 200";
}

void TestDraws::addressJoinsMunicipalityStreetAndNumber() {
    QFETCH(QString, comune);
    QFETCH(QString, nomeVia);
    QFETCH(int, numero);
    QFETCH(QString, address);
    const std::u16string comuneText = comune.toStdU16String();
    const std::u16string nomeViaText = nomeVia.toStdU16String();
    QCOMPARE(QString::fromStdU16String(residenceAddressText(comuneText, nomeViaText, numero)),
             address);
}

QTEST_APPLESS_MAIN(TestDraws)
#include "test_draws.moc"
