/*
 * Checks how births are drawn from counts of residents by age and sex, how a census is carried
 * forward to a later date, and how the lists of figures behind both are read. Dates travel as day
 * numbers: day() turns ISO text into one, rangeOn() builds a request around today's date, and
 * birthsOf() turns the request into a BirthDraw or stops the run. The tests then compare spans,
 * ages and counts with hand-worked values, using ageOn() to turn a day of birth back into an age.
 * The tests share just the two constant count lists, so they need no order among themselves.
 */
#include "core/civil_days.h"
#include "draw_statistics.h"
#include "generator/italy_births.h"
#include "generator/italy_cohorts.h"
#include "generator/italy_figures.h"
#include "generator/person_blocks.h"
#include "generator/random_source.h"

#include <QTest>

#include <cmath>
#include <map>
#include <stdexcept>

namespace {

// Cuts the text at fixed places, year at 0, month at 5, day at 8, so it needs the full form
// yyyy-mm-dd with leading zeros. A part that is not a number becomes 0 without an error.
std::int32_t day(const char* iso) {
    const QString text(iso);
    return DaysFromCivil(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
}

// Ages 0 to 3: a cohort of women at age 1, of men at age 3, half and half at 0 and 2.
const std::vector<std::uint32_t> Men{100, 0, 300, 400};
const std::vector<std::uint32_t> Women{100, 200, 300, 0};

// For ranges that must leave somebody to draw. The checks of QTest return without a value and so
// cannot stand in a function that returns one; qFatal ends the whole run instead, which also means
// the std::get below finds a BirthDraw.
BirthDraw birthsOf(const BirthRange& range) {
    auto made = BirthDraw::make(Men, Women, range);
    if (const auto* error = std::get_if<std::string>(&made))
        qFatal("births: %s", error->c_str());
    return std::get<BirthDraw>(std::move(made));
}

// Sets the widest range of days up to today and leaves the sex and age limits at the defaults of
// BirthRange. Callers that narrow the range change the fields afterwards.
BirthRange rangeOn(const char* today) {
    BirthRange range;
    range.firstDay = day("1900-01-01");
    range.today = range.lastDay = day(today);
    return range;
}

// Age on today's date of one born on day.
int ageOn(std::int32_t born, std::int32_t today) {
    // Counts the birthdays reached by today. For a birth on 2025-01-05 and today 2027-01-04, one
    // year back is 2026-01-04, not before the birth, so the age becomes 1; two years back is
    // 2025-01-04, before it, so the loop stops at 1. A birth after today also gives 0.
    int age = 0;
    while (yearsBefore(today, age + 1) >= born)
        ++age;
    return age;
}

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each row
// made there. Renaming one of a pair without the other breaks the link, and the QFETCH calls then
// find no columns.
class TestItalyBirths : public QObject {
    Q_OBJECT

private slots:
    void yearsBeforeKeepsTheDay_data();
    void yearsBeforeKeepsTheDay();
    void agesAndSexesByTheCounts();
    void spansHoldTheirAgeExactly();
    void bornAndAgeNarrow_data();
    void bornAndAgeNarrow();
    void nothingLeftIsRefused();
    void cohortsAgeToToday_data();
    void cohortsAgeToToday();
    void shippedFigures();
    void figuresRefuseAFaultyList_data();
    void figuresRefuseAFaultyList();
};

void TestItalyBirths::yearsBeforeKeepsTheDay_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("years");
    QTest::addColumn<QString>("to");
    // The rows cross leap days, so counting 365 days a year would miss: from 2000-12-31 a hundred
    // years back there are 25 of them. 29 February falls back to the 28th where the target year
    // has no such day.
    QTest::newRow("a plain day") << "2027-01-04" << 18 << "2009-01-04";
    QTest::newRow("29 February to a leap year") << "2024-02-29" << 4 << "2020-02-29";
    QTest::newRow("29 February to a common year") << "2024-02-29" << 1 << "2023-02-28";
    QTest::newRow("31 December") << "2000-12-31" << 100 << "1900-12-31";
}

void TestItalyBirths::yearsBeforeKeepsTheDay() {
    QFETCH(QString, from);
    QFETCH(int, years);
    QFETCH(QString, to);
    QCOMPARE(yearsBefore(day(qPrintable(from)), years), day(qPrintable(to)));
}

// Each age and sex comes up as its count says, over the six (age, sex) pairs of positive count;
// the two of none never.
void TestItalyBirths::agesAndSexesByTheCounts() {
    const std::int32_t today = day("2027-01-04");
    const BirthDraw births = birthsOf(rangeOn("2027-01-04"));
    RandomSource source = blockSource(5, 0);
    std::map<std::pair<int, bool>, double> counts;
    const int draws = 60000;
    for (int i = 0; i < draws; ++i) {
        // Two draws make one birth: the first picks the span, the second a day in it. The high 32
        // bits times the number of days, shifted down by 32, give an offset from 0 to days - 1;
        // half of the 32-bit range in a span of 365 days gives 182.
        const BirthDraw::Span& span = births.draw(source.bits());
        const auto born = span.first + std::int32_t(((source.bits() >> 32) * span.days) >> 32);
        ++counts[{ageOn(born, today), span.female}];
    }
    std::vector<double> observed;
    std::vector<double> expected;
    // The sum of both lists, 800 men and 600 women; it must follow any change to them. A count of
    // 100 is then expected 60000 * 100 / 1400, about 4286 times.
    const double total = 1400;
    for (int age = 0; age < 4; ++age) {
        for (const bool female : {false, true}) {
            const double count = (female ? Women : Men)[std::size_t(age)];
            if (count == 0) {
                // Looks the pair up with count(), which adds nothing to the map. A pair of no
                // residents must be absent altogether, and it stays out of the chi-square, where
                // an expected 0 would be a divisor.
                QCOMPARE(counts.count({age, female}), std::size_t(0));
                continue;
            }
            // A pair that was never drawn is read as 0 here and so weighs against the fit, rather
            // than being left out.
            observed.push_back(counts[{age, female}]);
            expected.push_back(draws * count / total);
        }
    }
    // One degree of freedom fewer than the six pairs, since the draws add up to a fixed total.
    QVERIFY(chiSquare(observed, expected) < chiSquareBound(int(expected.size()) - 1));
}

// A span's days are exactly those of one age on today's date, and the spans of one sex join
// without a gap from the oldest to today.
void TestItalyBirths::spansHoldTheirAgeExactly() {
    // The dates put a leap day in different places: well inside a span, on today itself, and just
    // before today's day of the year. With 2027-01-04, age 2 runs from 2024-01-05 to 2025-01-04
    // and has 366 days, while age 3 has 365.
    for (const char* today : {"2027-01-04", "2024-02-29", "2025-03-01"}) {
        const BirthDraw births = birthsOf(rangeOn(today));
        std::map<std::int32_t, int> starts;
        for (const BirthDraw::Span& span : births.spans()) {
            const int age = ageOn(span.first, day(today));
            // The first and last day share an age, and the day before the first is already a year
            // older. Together these fix the start of the span; its length is checked next.
            QCOMPARE(ageOn(span.first + std::int32_t(span.days) - 1, day(today)), age);
            QCOMPARE(ageOn(span.first - 1, day(today)), age + 1);
            QVERIFY(span.days == 365 || span.days == 366);
        }
        QCOMPARE(births.lastDay(), day(today));
    }
}

void TestItalyBirths::bornAndAgeNarrow_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("youngest");
    QTest::addColumn<int>("oldest");
    QTest::addColumn<QString>("firstBorn");
    QTest::addColumn<QString>("lastBorn");
    // An oldest age of 200 stands for no upper limit. The lists end at age 3, so the first birth
    // possible is the day after today's date four years back, 2023-01-05.
    QTest::newRow("all") << "1900-01-01"
                         << "2027-01-04" << 0 << 200 << "2023-01-05"
                         << "2027-01-04";
    QTest::newRow("adults") << "1900-01-01"
                            << "2027-01-04" << 2 << 200 << "2023-01-05"
                            << "2025-01-04";
    QTest::newRow("one age") << "1900-01-01"
                             << "2027-01-04" << 1 << 1 << "2025-01-05"
                             << "2026-01-04";
    // On 2027-01-04 those born from 1 to 4 January 2025 are 2 and the rest of that year are 1, so
    // one year of birth gives two spans. The next row asks for age 2 and up as well, which leaves
    // just those four days.
    QTest::newRow("one year of birth, two ages") << "2025-01-01"
                                                 << "2025-12-31" << 0 << 200 << "2025-01-01"
                                                 << "2025-12-31";
    QTest::newRow("year and age together") << "2025-01-01"
                                           << "2025-12-31" << 2 << 200 << "2025-01-01"
                                           << "2025-01-04";
}

// --born and --age cut the spans; what is left keeps its weight by the day: a part of an age
// weighs its share of that age's days.
void TestItalyBirths::bornAndAgeNarrow() {
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(int, youngest);
    QFETCH(int, oldest);
    QFETCH(QString, firstBorn);
    QFETCH(QString, lastBorn);
    // The days of the row replace those set by rangeOn(), while today stays as it is, because ages
    // are counted from today and not from the last day asked for.
    BirthRange range = rangeOn("2027-01-04");
    range.firstDay = day(qPrintable(first));
    range.lastDay = day(qPrintable(last));
    range.youngest = youngest;
    range.oldest = oldest;
    const BirthDraw births = birthsOf(range);
    QCOMPARE(births.firstDay(), day(qPrintable(firstBorn)));
    QCOMPARE(births.lastDay(), day(qPrintable(lastBorn)));
    RandomSource source = blockSource(9, 2);
    for (int i = 0; i < 2000; ++i) {
        const BirthDraw::Span& span = births.draw(source.bits());
        const int age = ageOn(span.first, range.today);
        QVERIFY(age >= youngest && age <= oldest);
        QVERIFY(span.first >= range.firstDay &&
                span.first + std::int32_t(span.days) - 1 <= range.lastDay);
    }
}

// A refusal comes back as a string in the variant, not as an exception. Both ways of leaving
// nobody, an age past the end of the lists and a count of 0 for the one sex and age asked, must
// give the same message.
void TestItalyBirths::nothingLeftIsRefused() {
    const char* message = "no resident is of the sex, the ages and the birth years asked";
    BirthRange older = rangeOn("2027-01-04");
    older.youngest = 4; // no resident is older than 3
    BirthRange menOfOne = rangeOn("2027-01-04");
    menOfOne.women = false;
    menOfOne.youngest = menOfOne.oldest = 1;
    for (const BirthRange& range : {older, menOfOne}) {
        const auto made = BirthDraw::make(Men, Women, range);
        QVERIFY(std::holds_alternative<std::string>(made));
        QCOMPARE(std::get<std::string>(made), std::string(message));
    }
}

// 1,000 of each sex at each age 0 to 9 counted on 31 December 2019; one boy and one girl born a
// day in 2020, two in 2021, the last year listed; men dying at 1 % a year, women at 2 %.
void TestItalyBirths::cohortsAgeToToday_data() {
    QTest::addColumn<QString>("today");
    QTest::addColumn<bool>("female");
    QTest::addColumn<int>("age");
    QTest::addColumn<double>("expected");
    // From 31 December 2019 to 31 December 2021 there are 366 + 365 days, a little over two years
    // of average length. Of 1000 men about 980 are then left, of 1000 women about 961.
    const double twoYears = 731 / 365.2425;
    // QTest checks a value against the type of its column, hence 1000.0 and not 1000 in a column
    // of doubles.
    QTest::newRow("on the day of the count, as counted") << "2019-12-31" << false << 9 << 1000.0;
    QTest::newRow("two years on, a cohort two years older")
        << "2021-12-31" << false << 5 << 1000 * std::exp(-0.01 * twoYears);
    QTest::newRow("women die sooner")
        << "2021-12-31" << true << 5 << 1000 * std::exp(-0.02 * twoYears);
    // Births spread over a year are on average half a year old at its end, so 730 boys shrink by
    // half a year of deaths to about 726. Those of the year before have one and a half years
    // behind them.
    QTest::newRow("born in 2021") << "2021-12-31" << false << 0 << 730 * std::exp(-0.01 * 0.5);
    QTest::newRow("born in 2020") << "2021-12-31" << true << 1 << 365 * std::exp(-0.02 * 1.5);
    QTest::newRow("born in 2023, by the births of 2021")
        << "2023-12-31" << false << 0 << 730 * std::exp(-0.01 * 0.5);
}

void TestItalyBirths::cohortsAgeToToday() {
    QFETCH(QString, today);
    QFETCH(bool, female);
    QFETCH(int, age);
    QFETCH(double, expected);
    ItalyFigures figures;
    figures.men.assign(10, 1000);
    figures.women.assign(10, 1000);
    figures.countedOn = day("2019-12-31");
    figures.births = {{2020, 365, 365}, {2021, 730, 730}};
    // With the middle term at 0 the death rate does not grow with age, whatever the slope.
    // Survival is then a plain exponential of the time passed, which the rows can work out by
    // hand.
    figures.mortality = {{0.01, 0, 0.1}, {0.02, 0, 0.1}};
    const ResidentsByAge residents = residentsOn(figures, day(qPrintable(today)));
    // The list keeps its length however many years pass: new births enter at age 0 without adding
    // ages at the top.
    QCOMPARE(residents.men.size(), std::size_t(10));
    const std::uint32_t count = (female ? residents.women : residents.men)[std::size_t(age)];
    // The counts are whole numbers and the expected values are not, so a difference of up to one
    // person is allowed for rounding.
    QVERIFY2(std::abs(double(count) - expected) <= 1.0,
             qPrintable(QString("%1, not %2").arg(count).arg(expected)));
}

// The shipped lists: ISTAT's 59,641,488 residents of 31 December 2019, every province of the
// directory in a region, the top states of birth by the UN's figures.
void TestItalyBirths::shippedFigures() {
    const ItalyFigures& figures = italyFigures();
    std::uint64_t men = 0;
    std::uint64_t women = 0;
    for (std::size_t age = 0; age < figures.men.size(); ++age) {
        men += figures.men[age];
        women += figures.women[age];
    }
    QCOMPARE(men + women, std::uint64_t(59'641'488));
    QCOMPARE(women, std::uint64_t(30'591'392));
    QCOMPARE(figures.regions.size(), std::size_t(20));
    for (const char* province : {"RM", "MI", "BZ", "SU", "FO", "PS", "OT", "OG"})
        QVERIFY2(figures.regionOf(province).has_value(), province);
    QVERIFY(!figures.regionOf("EE").has_value());
    // Weights are parts in 100,000, so 16.4 % is 16400. A state without a line of its own gets the
    // fallback weight, as Z113 does below.
    QCOMPARE(figures.stateWeight("Z129"), std::uint32_t(16400)); // Romania, 16.4 %
    QCOMPARE(figures.stateWeight("Z100"), std::uint32_t(7600));  // Albania
    QCOMPARE(figures.stateWeight("Z113"), ItalyFigures::UnlistedStateWeight);
    QVERIFY(figures.mobilePrefixes.size() >= 40);
}

void TestItalyBirths::figuresRefuseAFaultyList_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("ages out of order") << "ages"
                                       << "age\tmen\twomen\n0\t1\t1\n2\t1\t1\n"
                                       << "ages.tsv:3: the ages are not 0, 1, 2, ... in order";
    QTest::newRow("a state twice")
        << "countries"
        << "code\tname\tper_100000\tforeign_percent\nZ129\tR\t5\t90\nZ129\tR\t5\t90\n"
        << "countries.tsv:1: Z129 is given twice";
    QTest::newRow("a municipality for a state")
        << "countries"
        << "code\tname\tper_100000\tforeign_percent\nH501\tRoma\t5\t90\n"
        << "countries.tsv:2: 'H501' is no state's code";
    QTest::newRow("no day of the calendar")
        << "handovers"
        << "code\tuntil\tholder\twhy\nZ138\t1991-02-30\tZ135\tx\n"
        << "state_handovers.tsv:2: '1991-02-30' is no day of the calendar";
    QTest::newRow("a province twice") << "regions"
                                      << "province\tregion\nRM\tLazio\nRM\tLazio\n"
                                      << "regions.tsv:3: the provinces are not in order, once each";
    QTest::newRow("a landline prefix")
        << "mobile"
        << "prefix\toperator\n06\tRoma\n"
        << "mobile_prefixes.tsv:2: not a prefix 3xx and its operator";
    QTest::newRow("born abroad from age 5 on")
        << "abroad"
        << "from\tmen\twomen\n5\t1.5\t1.5\n"
        << "abroad_ages.tsv:2: the bands do not begin at 0 and rise";
    QTest::newRow("born abroad, bands out of order")
        << "abroad"
        << "from\tmen\twomen\n0\t1.5\t1.5\n20\t9\t9\n10\t3\t3\n"
        << "abroad_ages.tsv:4: the bands do not begin at 0 and rise";
    QTest::newRow("born abroad over 100 %")
        << "abroad"
        << "from\tmen\twomen\n0\t1.5\t100.5\n"
        << "abroad_ages.tsv:2: not two percentages from 0 to 100";
    QTest::newRow("births skip a year") << "births"
                                        << "year\tboys\tgirls\n2020\t1\t1\n2022\t1\t1\n"
                                        << "births.tsv:3: the years do not follow each other";
    QTest::newRow("births from before the count")
        << "births"
        << "year\tboys\tgirls\n2019\t1\t1\n"
        << "births.tsv:2: the births do not begin in 2020, the year after the count";
    QTest::newRow("mortality of women first")
        << "mortality"
        << "sex\tmakeham\tgompertz\tslope\nF\t0\t0\t0.1\nM\t0\t0\t0.1\n"
        << "mortality.tsv:2: not a line for M, then one for F";
    QTest::newRow("mortality not a number")
        << "mortality"
        << "sex\tmakeham\tgompertz\tslope\nM\t0\t0\t0.1\nF\t0\t0,5\t0.1\n"
        << "mortality.tsv:3: '0,5' is not a number from 0 to 1";
}

// Starts from eight short lists without faults and puts the faulty text in place of one, so the
// message comes from that list. The chain of conditions yields the variable itself, which is what
// lets it be assigned to. The mobile list is its last branch and also takes any key not named
// before it, such as a misspelt one.
void TestItalyBirths::figuresRefuseAFaultyList() {
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(QString, message);
    const std::string faulty = text.toStdString();
    std::string ages = "age\tmen\twomen\n0\t1\t1\n";
    std::string countries = "code\tname\tper_100000\tforeign_percent\nZ129\tRomania\t5\t90\n";
    std::string handovers = "code\tuntil\tholder\twhy\nZ138\t1991-08-24\tZ135\tUkraine\n";
    std::string regions = "province\tregion\nRM\tLazio\n";
    std::string mobile = "prefix\toperator\n320\tWind Tre\n";
    std::string abroad = "from\tmen\twomen\n0\t1.57\t1.54\n25\t18.86\t19.82\n";
    std::string births = "year\tboys\tgirls\n2020\t208342\t196550\n2021\t205953\t194296\n";
    std::string mortality =
        "sex\tmakeham\tgompertz\tslope\nM\t0.0002\t0.000004595\t0.1165\nF\t0.0002\t9e-7\t0.13\n";
    (file == "ages"        ? ages
     : file == "countries" ? countries
     : file == "handovers" ? handovers
     : file == "regions"   ? regions
     : file == "abroad"    ? abroad
     : file == "births"    ? births
     : file == "mortality" ? mortality
                           : mobile) = faulty;
    try {
        // The eight texts are told apart by position alone and share one type, so the compiler
        // would not notice two of them swapped.
        parseItalyFigures({ages, countries, handovers, regions, mobile, abroad, births, mortality});
        // Reached when the faulty list was accepted. An exception other than std::runtime_error is
        // not caught here and does not count as the expected refusal.
        QFAIL("no error");
    } catch (const std::runtime_error& error) {
        QCOMPARE(QString(error.what()), message);
    }
}

// These tests need no application object, so the main function made here creates none. The moc
// output is included after it because a class with Q_OBJECT is defined in this source file rather
// than in a header.
QTEST_APPLESS_MAIN(TestItalyBirths)
#include "test_italy_births.moc"
