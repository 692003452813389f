#include "core/civil_days.h"
#include "draw_statistics.h"
#include "generator/alias_table.h"
#include "generator/italy_foreign_names.h"
#include "generator/italy_names.h"
#include "generator/italy_person.h"
#include "generator/italy_shares.h"
#include "generator/person_blocks.h"

#include <QTest>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <stdexcept>

namespace {

std::int32_t day(const QString& iso) {
    return DaysFromCivil(iso.left(4).toInt(), iso.mid(5, 2).toInt(), iso.mid(8, 2).toInt());
}

ItalyPlace place(const char* code, const char* name, const QString& begin, const QString& end,
                 std::uint32_t weight) {
    ItalyPlace p;
    p.code = code;
    p.name = name;
    p.province = "XX";
    p.begin = day(begin);
    p.end = day(end);
    p.weight = weight;
    return p;
}

// Lives as the archive gives them: Lu and Cuccaro Monferrato end on the day Lu e Cuccaro
// Monferrato begins; Ciampino was made from Marino's land; Yugoslavia ended while Croatia, as
// the archive counts states, goes on.
std::vector<ItalyPlace> fixtureMunicipalities() {
    return {place("E712", "Lu", "1861-03-17", "2019-02-01", 1000),
            place("D194", "Cuccaro Monferrato", "1863-02-16", "2019-02-01", 1000),
            place("M420", "Lu e Cuccaro Monferrato", "2019-02-01", "9999-12-31", 1000),
            place("M272", "Ciampino", "1974-10-15", "9999-12-31", 1000),
            place("E958", "Marino", "1871-01-15", "9999-12-31", 1000)};
}

std::vector<ItalyPlace> fixtureStates() {
    return {place("Z118", "Repubblica Socialista Federale di Jugoslavia", "1861-01-01",
                  "2004-01-01", 1),
            place("Z149", "Croazia", "1861-01-01", "9999-12-31", 1)};
}

std::vector<ItalyResidence> fixtureResidences() {
    return {{"Marino", 3, 0, "E958"}, {"Ciampino", 1, 0, "M272"}, {"Trento", 2, 1, "L378"}};
}

// Residents alike at every age up to 199, women as 51.02 %; Croatia part of Yugoslavia until its
// independence; two regions and two mobile prefixes.
ItalyFigures fixtureFigures() {
    ItalyFigures figures;
    figures.men.assign(200, 4898);
    figures.women.assign(200, 5102);
    figures.handovers = {{"Z149", day("1991-06-25"), "Z118"}};
    figures.regions = {"Lazio", "Trentino-Alto Adige"};
    figures.mobilePrefixes = {320, 393};
    return figures;
}

const ItalyFigures& theFixtureFigures() {
    static const ItalyFigures figures = fixtureFigures();
    return figures;
}

// women 0 for men only, 1,000,000 for women only, anything else for both by the residents'
// counts; today is the last birth day.
ItalySettings settingsOf(std::uint32_t women, std::uint32_t abroad, const QString& first,
                         const QString& last) {
    ItalySettings settings;
    settings.abroad = abroad;
    settings.sameRegion = 850000;
    settings.births.women = women > 0;
    settings.births.men = women < 1000000;
    settings.births.firstDay = day(first);
    settings.births.lastDay = day(last);
    settings.births.today = day(last);
    return settings;
}

ItalyTables fixtureTables(const ItalySettings& settings,
                          std::vector<ItalyPlace> municipalities = fixtureMunicipalities(),
                          std::vector<ItalyPlace> states = fixtureStates()) {
    auto made = ItalyTables::make(std::move(municipalities), std::move(states), fixtureResidences(),
                                  italyNames(), theFixtureFigures(), settings);
    if (auto* error = std::get_if<std::string>(&made))
        qFatal("fixture tables: %s", error->c_str());
    return std::get<ItalyTables>(std::move(made));
}

// The codes drawn for births on one day.
std::set<std::string> drawnOn(const ItalyTables& tables, bool abroad, std::int32_t onDay,
                              int draws) {
    RandomSource source = blockSource(7, 0);
    std::set<std::string> codes;
    for (int i = 0; i < draws; ++i)
        codes.insert(tables.places()[tables.drawBirthplace(source, abroad, onDay)].code);
    return codes;
}

// The birthplace rule written out plainly: up to 64 attempts of the alias table over the
// municipalities' weights, kept when the place exists on the day, then a walk over every one in
// order counting the weights of those that exist on it.
std::size_t ruleDraw(RandomSource& source, const AliasTable& draw,
                     const std::vector<ItalyPlace>& municipalities, std::int32_t onDay) {
    for (int attempt = 0; attempt < 64; ++attempt) {
        const std::uint32_t drawn = draw.draw(source.bits());
        if (municipalities[drawn].existsOn(onDay))
            return drawn;
    }
    std::uint64_t total = 0;
    for (const ItalyPlace& p : municipalities)
        total += p.existsOn(onDay) ? p.weight : 0;
    std::uint64_t below = ((source.bits() >> 32) * total) >> 32;
    for (std::size_t i = 0; i < municipalities.size(); ++i) {
        const std::uint64_t weight =
            municipalities[i].existsOn(onDay) ? municipalities[i].weight : 0;
        if (below < weight)
            return i;
        below -= weight;
    }
    return municipalities.size();
}

// A hostile directory's shape: three municipalities that live throughout, and thousands of
// one-day ones, three a day through 1950 and 1951, that hold nearly all the weight.
std::vector<ItalyPlace> oneDayMunicipalities() {
    std::vector<ItalyPlace> municipalities = {
        place("A001", "Long 1", "1900-01-01", "9999-12-31", 1000),
        place("A002", "Long 2", "1900-01-01", "9999-12-31", 3000),
        place("A003", "Long 3", "1900-01-01", "9999-12-31", 2000)};
    const std::int32_t first = day("1950-01-01");
    for (int i = 0; i < 2190; ++i) {
        ItalyPlace p = place("B001", "", "1950-01-01", "1950-01-02", 1000000 + i);
        p.name = "One day " + std::to_string(i);
        p.begin = first + i / 3;
        p.end = p.begin + 1;
        municipalities.push_back(p);
    }
    return municipalities;
}

const NameList::Name* find(const NameList& list, const char* text) {
    for (const NameList::Name& name : list.names) {
        if (name.utf8 == text)
            return &name;
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<std::uint32_t>)
Q_DECLARE_METATYPE(std::vector<ItalyPlace>)

class TestItaly : public QObject {
    Q_OBJECT

private slots:
    void aliasTableGivesEachItsWeight_data();
    void aliasTableGivesEachItsWeight();
    void namesHoldTheSpecialForms();
    void namesRefuseAFaultyList_data();
    void namesRefuseAFaultyList();
    void percentages_data();
    void percentages();
    void defaultSharesAreTheSourcesFigures();
    void birthplaceExistsOnTheDay_data();
    void birthplaceExistsOnTheDay();
    void fallBackKeepsTheWeights();
    void birthplaceAsTheRuleDraws_data();
    void birthplaceAsTheRuleDraws();
    void tablesRefuseADayWithoutPlaces_data();
    void tablesRefuseADayWithoutPlaces();
    void settingsAtTheirExtremes_data();
    void settingsAtTheirExtremes();
    void sharesComeOutAsSet();
    void abroadByAge_data();
    void abroadByAge();
    void residenceMostlyInTheRegionOfBirth();
    void foreignNamesOfTheirStateAndSex();
    void foreignNamesRefuseAFaultyList_data();
    void foreignNamesRefuseAFaultyList();
};

// Every column and every threshold value, once each: the entries' counts must be their weights
// times the number of columns, exactly.
void TestItaly::aliasTableGivesEachItsWeight_data() {
    QTest::addColumn<std::vector<std::uint32_t>>("weights");
    QTest::newRow("one") << std::vector<std::uint32_t>{5};
    QTest::newRow("equal") << std::vector<std::uint32_t>{2, 2, 2, 2};
    QTest::newRow("uneven") << std::vector<std::uint32_t>{1, 7, 3, 0, 12, 5, 1};
    QTest::newRow("one takes nearly all") << std::vector<std::uint32_t>{1, 1, 997, 1};
    QTest::newRow("zeros around") << std::vector<std::uint32_t>{0, 9, 0, 0, 4, 0};
}

void TestItaly::aliasTableGivesEachItsWeight() {
    QFETCH(std::vector<std::uint32_t>, weights);
    const AliasTable table(weights);
    const std::uint64_t n = weights.size();
    const std::uint64_t total = table.total();
    std::vector<std::uint64_t> counts(n, 0);
    for (std::uint64_t column = 0; column < n; ++column) {
        // The smallest halves that map to this column and to each value below total.
        const std::uint64_t high = ((column << 32) + n - 1) / n;
        for (std::uint64_t below = 0; below < total; ++below) {
            const std::uint64_t low = ((below << 32) + total - 1) / total;
            ++counts[table.draw((high << 32) | low)];
        }
    }
    for (std::size_t i = 0; i < n; ++i)
        QCOMPARE(counts[i], weights[i] * n);
}

void TestItaly::namesHoldTheSpecialForms() {
    const ItalyNames& names = italyNames();
    QVERIFY(names.female.names.size() >= 150);
    QVERIFY(names.male.names.size() >= 150);
    QVERIFY(names.surnames.names.size() >= 2000);
    QCOMPARE(names.surnames.byRegion.size(), italyFigures().regions.size());
    // The lists' lines and then their additions, as written, with their weights.
    QCOMPARE(names.male.names.front().utf8, std::string("Giuseppe"));
    QCOMPARE(names.female.names.front().utf8, std::string("Maria"));
    QCOMPARE(names.surnames.names.front().utf8, std::string("Rossi"));
    for (const char* surname : {"D'Angelo", "De Luca", "Dell'Acqua", "Giuffrè", "Re", "Ioio"})
        QVERIFY2(find(names.surnames, surname), surname);
    for (const char* male : {"Nicolò", "Noè", "Mosè", "Francesco", "Pier Paolo"})
        QVERIFY2(find(names.male, male), male);
    QVERIFY(find(names.female, "Anna Maria"));
    // Shown as written; read for the tax code with its accented vowel as the plain one.
    QCOMPARE(find(names.male, "Noè")->text, std::u16string(u"Noe"));
    QCOMPARE(find(names.surnames, "D'Angelo")->text, std::u16string(u"D'Angelo"));
    QVERIFY(!find(names.female, "Noè"));
}

void TestItaly::namesRefuseAFaultyList_data() {
    QTest::addColumn<QByteArray>("female");
    QTest::addColumn<QByteArray>("added");
    QTest::addColumn<QString>("message");

    const QByteArray added = "list\tname\tweight\twhy\n";
    QTest::newRow("header") << QByteArray("name\tcount\nAnna\t5\n") << added
                            << "given_names_female.tsv:1: the header is not name\tweight";
    QTest::newRow("weight 0") << QByteArray("name\tweight\nAnna\t5\nRosa\t0\n") << added
                              << "given_names_female.tsv:3: a weight of 0 or none";
    QTest::newRow("weight not a number")
        << QByteArray("name\tweight\nAnna\t5x\n") << added
        << "given_names_female.tsv:2: a weight that is not a whole number up to 10^8";
    QTest::newRow("no line end") << QByteArray("name\tweight\nAnna\t5") << added
                                 << "given_names_female.tsv:1: no line end at the end";
    QTest::newRow("space around a name") << QByteArray("name\tweight\nAnna \t5\n") << added
                                         << "given_names_female.tsv:2: an empty name, or one "
                                            "with spaces around it";
    QTest::newRow("not UTF-8") << QByteArray("name\tweight\nAnn\xe0\t5\n") << added
                               << "given_names_female.tsv:2: a name that is not UTF-8 text";
    QTest::newRow("unknown list") << QByteArray("name\tweight\nAnna\t5\n")
                                  << added + "girls\tNoemi\t5\tform\n"
                                  << "names_added.tsv:2: a list other than female, male or "
                                     "surnames";
}

void TestItaly::namesRefuseAFaultyList() {
    QFETCH(QByteArray, female);
    QFETCH(QByteArray, added);
    QFETCH(QString, message);
    const std::string list = "name\tweight\nRossi\t3\n";
    try {
        parseItalyNames(female.toStdString(), list, list, added.toStdString());
        QFAIL("parsed");
    } catch (const std::runtime_error& error) {
        QCOMPARE(QString::fromUtf8(error.what()), message);
    }
}

void TestItaly::percentages_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("millionths"); // -1: refused

    QTest::newRow("0") << "0" << 0;
    QTest::newRow("100") << "100" << 1000000;
    QTest::newRow("7.6") << "7.6" << 76000;
    QTest::newRow("51.02") << "51.02" << 510200;
    QTest::newRow("four decimals") << "0.0001" << 1;
    QTest::newRow("100.0000") << "100.0000" << 1000000;
    QTest::newRow("leading zeros") << "007" << 70000;
    QTest::newRow("over 100") << "100.0001" << -1;
    QTest::newRow("five decimals") << "1.00001" << -1;
    QTest::newRow("a comma") << "7,6" << -1;
    QTest::newRow("a sign") << "-1" << -1;
    QTest::newRow("a percent sign") << "10%" << -1;
    QTest::newRow("point alone") << "5." << -1;
    QTest::newRow("no whole part") << ".5" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("1000") << "1000" << -1;
}

void TestItaly::percentages() {
    QFETCH(QString, text);
    QFETCH(int, millionths);
    const auto parsed = parsePercent(text.toStdString());
    QCOMPARE(parsed ? int(*parsed) : -1, millionths);
}

// data/shares.tsv: the UN's 10.7 % born abroad, and our 85 % living in the region of birth.
void TestItaly::defaultSharesAreTheSourcesFigures() {
    QCOMPARE(defaultItalyShares().abroad, std::uint32_t(107000));
    QCOMPARE(defaultItalyShares().sameRegion, std::uint32_t(850000));
}

// A place is drawn on day D exactly when begin <= D < end; Croatia's weight goes to Yugoslavia
// before its independence, though the archive counts Croatia from 1861.
void TestItaly::birthplaceExistsOnTheDay_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("exists");

    const struct {
        const char* code;
        const char* date;
        bool exists;
    } cases[] = {
        {"E712", "1861-03-17", true},  {"D194", "1863-02-15", false}, {"D194", "1863-02-16", true},
        {"E712", "2019-01-31", true},  {"E712", "2019-02-01", false}, {"D194", "2019-01-31", true},
        {"D194", "2019-02-01", false}, {"M420", "2019-01-31", false}, {"M420", "2019-02-01", true},
        {"M420", "2019-02-02", true},  {"M272", "1974-10-14", false}, {"M272", "1974-10-15", true},
        {"M272", "1974-10-16", true},  {"E958", "1974-10-14", true},  {"E958", "2019-02-01", true},
        {"Z118", "2003-12-31", true},  {"Z118", "2004-01-01", false}, {"Z149", "2003-12-31", true},
        {"Z149", "2004-01-01", true},  {"Z118", "1861-01-01", true},  {"Z149", "1960-06-01", false},
        {"Z118", "1960-06-01", true},  {"Z149", "1991-06-24", false}, {"Z149", "1991-06-25", true},
    };
    for (const auto& c : cases)
        QTest::addRow("%s on %s", c.code, c.date) << c.code << c.date << c.exists;
}

void TestItaly::birthplaceExistsOnTheDay() {
    QFETCH(QString, code);
    QFETCH(QString, date);
    QFETCH(bool, exists);
    const ItalyTables tables = fixtureTables(settingsOf(510200, 76000, "1861-03-17", "2026-12-31"));
    const bool state = code.startsWith('Z');
    const auto drawn = drawnOn(tables, state, day(date), 2000);
    QCOMPARE(drawn.count(code.toStdString()) == 1, exists);
    for (const std::string& other : drawn) {
        const auto& places = tables.places();
        const auto at = std::find_if(places.begin(), places.end(),
                                     [&](const ItalyPlace& p) { return p.code == other; });
        QVERIFY2(at->existsOn(day(date)), other.c_str());
    }
}

// A place of the day that the alias table next to never reaches is still drawn by its weight.
void TestItaly::fallBackKeepsTheWeights() {
    const std::vector<ItalyPlace> municipalities = {
        place("A001", "Gone", "1861-03-17", "1900-01-01", 0x7fffffff),
        place("A002", "Rare", "1861-03-17", "9999-12-31", 1),
        place("A003", "Rarer", "1861-03-17", "9999-12-31", 3)};
    const ItalyTables tables =
        fixtureTables(settingsOf(0, 0, "1950-01-01", "1950-12-31"), municipalities, {});
    RandomSource source = blockSource(3, 1);
    std::map<std::string, int> counts;
    for (int i = 0; i < 8000; ++i)
        ++counts[tables.places()[tables.drawBirthplace(source, false, day("1950-06-01"))].code];
    QCOMPARE(counts.count("A001"), std::size_t(0));
    QVERIFY(chiSquare({double(counts["A002"]), double(counts["A003"])}, {2000.0, 6000.0}) <
            chiSquareBound(1));
}

void TestItaly::birthplaceAsTheRuleDraws_data() {
    QTest::addColumn<std::vector<ItalyPlace>>("municipalities");
    QTest::addColumn<QString>("date");

    QTest::newRow("the archive's lives") << fixtureMunicipalities() << "2019-02-01";
    QTest::newRow("one-day lives, on one of their days") << oneDayMunicipalities() << "1950-07-04";
    QTest::newRow("one-day lives, on their first day") << oneDayMunicipalities() << "1950-01-01";
    QTest::newRow("one-day lives, on their last day") << oneDayMunicipalities() << "1951-12-31";
    QTest::newRow("one-day lives, after them") << oneDayMunicipalities() << "1953-03-01";
    QTest::newRow("one-day lives, before them") << oneDayMunicipalities() << "1949-12-31";
}

// Seeded runs stay the same: each draw gives the place the rule gives, and leaves the source
// where the rule leaves it.
void TestItaly::birthplaceAsTheRuleDraws() {
    QFETCH(std::vector<ItalyPlace>, municipalities);
    QFETCH(QString, date);
    const ItalyTables tables =
        fixtureTables(settingsOf(0, 0, "1940-01-01", "1960-12-31"), municipalities, {});
    std::vector<std::uint32_t> weights;
    for (const ItalyPlace& p : municipalities)
        weights.push_back(p.weight);
    const AliasTable draw(weights);
    RandomSource source = blockSource(11, 2);
    RandomSource rule = blockSource(11, 2);
    for (int i = 0; i < 500; ++i) {
        const std::uint32_t drawn = tables.drawBirthplace(source, false, day(date));
        const std::size_t expected = ruleDraw(rule, draw, municipalities, day(date));
        QCOMPARE(tables.places()[drawn].name, municipalities.at(expected).name);
        QCOMPARE(source.bits(), rule.bits());
    }
}

void TestItaly::tablesRefuseADayWithoutPlaces_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("abroad");
    QTest::addColumn<bool>("withStates");
    QTest::addColumn<QString>("message");

    QTest::newRow("before the first municipality")
        << "1861-03-16"
        << "1900-12-31" << 76000 << true
        << "no municipality existed on 1861-03-16, a day of the birth dates";
    QTest::newRow("up to the last day of the municipality") << "1900-01-01"
                                                            << "2019-01-31" << 0 << true << "";
    QTest::newRow("past its last day")
        << "1900-01-01"
        << "2019-02-01" << 0 << true
        << "no municipality existed on 2019-02-01, a day of the birth dates";
    QTest::newRow("states needed") << "1900-01-01"
                                   << "1900-12-31" << 1 << false
                                   << "no foreign state existed on 1900-01-01, a day of the birth "
                                      "dates";
    QTest::newRow("no state needed") << "1900-01-01"
                                     << "1900-12-31" << 0 << false << "";
    QTest::newRow("no municipality needed")
        << "1800-01-01"
        << "1800-12-31" << 1000000 << false
        << "no foreign state existed on 1800-01-01, a day of the birth dates";
}

void TestItaly::tablesRefuseADayWithoutPlaces() {
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(int, abroad);
    QFETCH(bool, withStates);
    QFETCH(QString, message);
    // Only Lu: it exists from 1861-03-17 until 2019-02-01.
    std::vector<ItalyPlace> municipalities = {fixtureMunicipalities().front()};
    auto made =
        ItalyTables::make(municipalities, withStates ? fixtureStates() : std::vector<ItalyPlace>{},
                          fixtureResidences(), italyNames(), theFixtureFigures(),
                          settingsOf(510200, std::uint32_t(abroad), first, last));
    const auto* error = std::get_if<std::string>(&made);
    QCOMPARE(error ? QString::fromStdString(*error) : QString(), message);
}

void TestItaly::settingsAtTheirExtremes_data() {
    QTest::addColumn<int>("women");
    QTest::addColumn<int>("abroad");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    QTest::newRow("men only, none abroad") << 0 << 0 << "1940-01-01"
                                           << "2000-12-31";
    QTest::newRow("women only, all abroad") << 1000000 << 1000000 << "1940-01-01"
                                            << "2000-12-31";
    QTest::newRow("one year") << 510200 << 76000 << "1975-01-01"
                              << "1975-12-31";
    QTest::newRow("one day, in the first year") << 510200 << 76000 << "1900-01-01"
                                                << "1900-01-01";
}

void TestItaly::settingsAtTheirExtremes() {
    QFETCH(int, women);
    QFETCH(int, abroad);
    QFETCH(QString, first);
    QFETCH(QString, last);
    const ItalyTables tables =
        fixtureTables(settingsOf(std::uint32_t(women), std::uint32_t(abroad), first, last));
    RandomSource source = blockSource(11, 5);
    ItalyPerson person;
    std::set<std::int32_t> days;
    int female = 0;
    int born = 0;
    const int persons = 5000;
    for (int i = 0; i < persons; ++i) {
        makeItalyPerson(source, tables, person);
        female += person.female ? 1 : 0;
        const bool state = person.birthplace >= tables.municipalities();
        QCOMPARE(state, person.abroad);
        born += person.abroad ? 1 : 0;
        QVERIFY(person.birthDay >= day(first) && person.birthDay <= day(last));
        QCOMPARE(DaysFromCivil(person.birthDate), person.birthDay);
        days.insert(person.birthDay);
        const NameList& given = person.female ? italyNames().female : italyNames().male;
        QVERIFY(person.givenName < given.names.size());
        QCOMPARE(person.taxCode[8], u"ABCDEHLMPRST"[person.birthDate.month - 1]);
    }
    if (women == 0 || women == 1000000)
        QCOMPARE(female, women == 0 ? 0 : persons);
    if (abroad == 0 || abroad == 1000000)
        QCOMPARE(born, abroad == 0 ? 0 : persons);
    // Every day of a range this short comes up.
    if (day(last) - day(first) < 366)
        QCOMPARE(int(days.size()), day(last) - day(first) + 1);
}

// 200,000 persons at the default shares: women and the born abroad within a hair of the figures
// (a fair draw lands this far off about once in a million).
void TestItaly::sharesComeOutAsSet() {
    const ItalyTables tables = fixtureTables(settingsOf(510200, 76000, "1940-01-01", "2000-12-31"));
    ItalyPerson person;
    const int persons = 200000;
    int female = 0;
    int abroad = 0;
    for (int block = 0; block < persons / 4096 + 1; ++block) {
        RandomSource source = blockSource(42, std::uint64_t(block));
        for (int i = 0; i < 4096 && block * 4096 + i < persons; ++i) {
            makeItalyPerson(source, tables, person);
            female += person.female ? 1 : 0;
            abroad += person.abroad ? 1 : 0;
        }
    }
    QVERIFY(chiSquare({double(female), double(persons - female)},
                      {persons * 0.5102, persons * 0.4898}) < chiSquareBound(1));
    QVERIFY(chiSquare({double(abroad), double(persons - abroad)},
                      {persons * 0.076, persons * 0.924}) < chiSquareBound(1));
}

// The share born abroad by age: bands of 2 % up to 19, 20 % from 20 to 59 and 5 % from 60, over
// residents alike at ages 0 to 199, give 7.7 % of all, so 10 % asked scales each by 10 / 7.7.
// A share asked at every age ignores the bands.
void TestItaly::abroadByAge_data() {
    QTest::addColumn<bool>("byAge");
    QTest::addColumn<double>("young");
    QTest::addColumn<double>("adult");
    QTest::newRow("by age") << true << 0.02 * 10 / 7.7 << 0.20 * 10 / 7.7;
    QTest::newRow("the same at every age") << false << 0.10 << 0.10;
}

void TestItaly::abroadByAge() {
    QFETCH(bool, byAge);
    QFETCH(double, young);
    QFETCH(double, adult);
    ItalyFigures figures = theFixtureFigures();
    figures.abroadBands = {{0, 20000, 20000}, {20, 200000, 200000}, {60, 50000, 50000}};
    ItalySettings settings = settingsOf(510200, 100000, "1967-01-05", "2026-01-04");
    settings.abroadByAge = byAge;
    auto made = ItalyTables::make(fixtureMunicipalities(), fixtureStates(), fixtureResidences(),
                                  italyNames(), figures, settings);
    QVERIFY(std::holds_alternative<ItalyTables>(made));
    const ItalyTables& tables = std::get<ItalyTables>(made);
    // Ages 0 to 58 on 2026-01-04: born from 1967-01-05 on.
    std::array<int, 2> persons{};
    std::array<int, 2> abroad{};
    ItalyPerson person;
    for (int block = 0; block < 50; ++block) {
        RandomSource source = blockSource(43, std::uint64_t(block));
        for (int i = 0; i < 4096; ++i) {
            makeItalyPerson(source, tables, person);
            const bool grown = person.birthDay <= day("2006-01-04");
            ++persons[grown];
            abroad[grown] += person.abroad ? 1 : 0;
            QCOMPARE(person.birthplace >= tables.municipalities(), person.abroad);
        }
    }
    for (const auto& [band, share] : {std::pair{0, young}, std::pair{1, adult}}) {
        const double n = persons[std::size_t(band)];
        const double born = abroad[std::size_t(band)];
        QVERIFY2(
            chiSquare({born, n - born}, {n * share, n * (1 - share)}) < chiSquareBound(1),
            qPrintable(QString("band %1: %2 of %3, not %4").arg(band).arg(born).arg(n).arg(share)));
    }
}

// With the fixture's 85 %: those born in Italy live mostly in their region; the others, and
// everyone born abroad, by population alone.
void TestItaly::residenceMostlyInTheRegionOfBirth() {
    std::vector<ItalyPlace> municipalities = fixtureMunicipalities();
    for (ItalyPlace& municipality : municipalities)
        municipality.region = 1; // all born in Trentino-Alto Adige, where only Trento is
    const ItalyTables tables =
        fixtureTables(settingsOf(510200, 0, "1940-01-01", "2000-12-31"), municipalities);
    RandomSource source = blockSource(13, 0);
    ItalyPerson person;
    int trento = 0;
    const int persons = 20000;
    for (int i = 0; i < persons; ++i) {
        makeItalyPerson(source, tables, person);
        trento += tables.residences()[person.residence].name == "Trento" ? 1 : 0;
        for (const char digit : person.mobileDigits)
            QVERIFY(digit >= '0' && digit <= '9');
        QVERIFY(person.mobilePrefix == 320 || person.mobilePrefix == 393);
    }
    // 85 % in the region, and a third of the other 15 % by weight: 90 %.
    const double expected = persons * (0.85 + 0.15 * 2 / 6);
    QVERIFY(chiSquare({double(trento), double(persons - trento)}, {expected, persons - expected}) <
            chiSquareBound(1));
}

// Indian women bear Kaur and never Singh, men the other way round; a Chinese name is a Chinese
// state's, and written in Latin letters.
void TestItaly::foreignNamesOfTheirStateAndSex() {
    const ItalyNames& names = italyNames();
    const auto of = [&](const char* code) {
        const auto at = std::find_if(names.foreign.begin(), names.foreign.end(),
                                     [&](const ForeignNames& f) { return f.state == code; });
        return at == names.foreign.end() ? nullptr : &*at;
    };
    QVERIFY(names.foreign.size() >= 10);
    const ForeignNames* india = of("Z222");
    QVERIFY(india);
    RandomSource source = blockSource(17, 0);
    std::set<std::string> women;
    std::set<std::string> men;
    for (int i = 0; i < 4000; ++i) {
        women.insert(names.surnames.names[india->surnamesOfWomen.from(source.bits())].utf8);
        men.insert(names.surnames.names[india->surnamesOfMen.from(source.bits())].utf8);
    }
    QVERIFY(women.count("Kaur") && !women.count("Singh"));
    QVERIFY(men.count("Singh") && !men.count("Kaur"));
    const ForeignNames* china = of("Z210");
    QVERIFY(china);
    std::set<std::string> chinese;
    for (int i = 0; i < 2000; ++i)
        chinese.insert(names.surnames.names[china->surnamesOfMen.from(source.bits())].utf8);
    QVERIFY(chinese.count("Hu") && chinese.count("Chen"));
    for (const std::string& name : chinese)
        QVERIFY2(
            std::all_of(name.begin(), name.end(),
                        [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }),
            name.c_str());
}

void TestItaly::foreignNamesRefuseAFaultyList_data() {
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("message");
    const QByteArray header = "state\tkind\tsex\tname\tweight\n";
    QTest::newRow("a municipality") << header + "H501\tgiven\tF\tAnna\t5\n"
                                    << "foreign_names.tsv:2: 'H501' is no state's code";
    QTest::newRow("a given name of both sexes")
        << header + "Z129\tgiven\t*\tAndrea\t5\n"
        << "foreign_names.tsv:2: not a given name of sex F or M, or a surname of sex F, M or *";
    QTest::newRow("weight 0") << header + "Z129\tsurname\t*\tPopa\t0\n"
                              << "foreign_names.tsv:2: a weight of 0 or none";
    QTest::newRow("no surname for a state")
        << header + "Z129\tgiven\tF\tAna\t5\nZ129\tgiven\tM\tIon\t5\n"
        << "foreign_names.tsv: Z129 has no surnames";
}

void TestItaly::foreignNamesRefuseAFaultyList() {
    QFETCH(QByteArray, list);
    QFETCH(QString, message);
    ItalyNames names;
    try {
        addForeignNames(names, std::string_view(list.constData(), std::size_t(list.size())));
        QFAIL("no error");
    } catch (const std::runtime_error& error) {
        QCOMPARE(QString(error.what()), message);
    }
}

QTEST_APPLESS_MAIN(TestItaly)
#include "test_italy.moc"
