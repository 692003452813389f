/*
 * Checks that the chance of a girl's name follows her year of birth: before 1999 a blend of the
 * elders' list and the 1999 counts, from then on the listed shares of each year plus a tail for
 * the names not listed. Small fixture lists give chances that can be worked out by hand, faulty
 * lists must be refused with an exact message, and the real lists are held against the published
 * shares. Chances are computed from the columns of the alias tables; one test also draws and
 * counts.
 */
#include "generator/alias_table.h"
#include "generator/italy_generations.h"
#include "generator/italy_names.h"
#include "generator/name_texts.h"
#include "generator/person_blocks.h"
#include "generator/random_source.h"

#include <QTest>

#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

namespace {

// The chance of each entry, read from the table's columns: a column is taken with 1/n, then
// itself below its threshold and its alias above it.
std::vector<double> chances(const AliasTable& table) {
    std::vector<double> out(table.size(), 0.0);
    const double n = table.size();
    const double total = double(table.total());
    for (std::uint32_t i = 0; i < table.size(); ++i) {
        const AliasTable::Column& column = table.column(i);
        // In a table of 4 columns, a threshold at a quarter of the total gives the column's own
        // entry 1/16 and its alias 3/16. Both are added, not assigned, because an entry can also
        // be the alias of other columns.
        out[i] += column.threshold / total / n;
        out[column.alias] += (total - column.threshold) / total / n;
    }
    return out;
}

// A missing name gives the size of the list, which is no valid index, so callers must rule that
// out before they use the result.
std::size_t indexOf(const NameList& list, const std::string& name) {
    for (std::size_t i = 0; i < list.names.size(); ++i)
        if (list.names[i].utf8 == name)
            return i;
    return list.names.size();
}

// The index in names is also the index in the year's table, so each table needs an entry for a
// name even when it has no chance that year. The result -1 marks a name the list lacks, as
// distinct from a known name with chance 0.
double chanceOf(const NameList& list, int year, const std::string& name) {
    const std::size_t at = indexOf(list, name);
    return at < list.names.size() ? chances(list.forYear(year))[at] : -1;
}

// The elders' Maria and Anna; the newborn of 1999 Giulia, Anna and Sofia; Giulia listed for 1999,
// Sofia and Aurora, whom no other list knows, for 2000; a boy of 1999 that the girls' lists skip.
NameList fixtureGirls() {
    NameList list;
    for (const auto& [name, weight] : {std::pair{"Maria", 3u}, std::pair{"Anna", 1u}}) {
        list.names.push_back(parseName(name, "fixture", 1));
        list.names.back().weight = weight;
    }
    // Weighing also brings in the names that the elders lack. The last argument picks the sex, so
    // Luca's row stays out of the list.
    weighByGeneration(list, "name\tcount\nGiulia\t60\nAnna\t30\nSofia\t10\n",
                      "year\tsex\tname\tpercent\n1999\tF\tGiulia\t50\n1999\tM\tLuca\t10\n"
                      "2000\tF\tSofia\t40\n2000\tF\tAurora\t10\n",
                      'F');
    return list;
}

const NameList& italyGirls() {
    return italyNames().female;
}

// The published share of a name among the girls of a year, from data/names_by_year.tsv as the
// program holds it.
double publishedShare(int year, const std::string& name) {
    // The closing tab makes the match cover the whole name, so a search for Anna cannot stop at a
    // longer name that begins with it.
    const std::string key = std::to_string(year) + "\tF\t" + name + "\t";
    const std::size_t at = namesByYearTsv.find(key);
    if (at == std::string_view::npos)
        return -1;
    const std::size_t from = at + key.size();
    // On a last line without a newline this is npos, and substr then takes the rest of the text.
    const std::size_t end = namesByYearTsv.find('\n', from);
    return std::stod(std::string(namesByYearTsv.substr(from, end - from))) / 100;
}

} // namespace

// Qt Test runs the private slots as tests; one with a partner ending in _data runs once for each
// row the partner adds.
class TestItalyGenerations : public QObject {
    Q_OBJECT

private slots:
    void blendBeforeTheListedYears_data();
    void blendBeforeTheListedYears();
    void eachYearItsSharesAndTheTail_data();
    void eachYearItsSharesAndTheTail();
    void refuseAFaultyList_data();
    void refuseAFaultyList();
    void girlsOf2001And2019();
    void namesFollowTheBirthYear();
};

void TestItalyGenerations::blendBeforeTheListedYears_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<double>("elders");
    QTest::addColumn<double>("of1999");
    QTest::newRow("1920") << 1920 << 1.0 << 0.0;
    QTest::newRow("1945") << 1945 << 1.0 << 0.0;
    // The expected weights move in a straight line over the 54 years from 1945 to 1999. The year
    // 1972 is 27 years in, so both parts are 27/54; 1995 is 50 years in, which leaves the elders
    // 4/54.
    QTest::newRow("1972") << 1972 << 0.5 << 0.5;
    QTest::newRow("1995") << 1995 << 4.0 / 54 << 50.0 / 54;
    QTest::newRow("1999") << 1999 << 0.0 << 1.0;
}

void TestItalyGenerations::blendBeforeTheListedYears() {
    QFETCH(int, year);
    QFETCH(double, elders);
    QFETCH(double, of1999);
    const GenerationMix mix = generationMix(year);
    // The tolerance is absolute because some expected weights are 0, where a relative one would
    // leave no room for rounding.
    QVERIFY(qAbs(mix.elders - elders) < 1e-9);
    QVERIFY(qAbs(mix.newborn1999 - of1999) < 1e-9);
}

void TestItalyGenerations::eachYearItsSharesAndTheTail_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("chance");
    const double later = 50.0 / 54; // the 1990s' middle year, 1995, between 1945 and 1999
    QTest::newRow("before 1900 as the 1900s") << 1890 << "Maria" << 0.75;
    QTest::newRow("1900s: the elders alone") << 1905 << "Anna" << 0.25;
    QTest::newRow("1900s: no newborn's name") << 1909 << "Giulia" << 0.0;
    // Years before 1999 share one table per decade, so 1998 gets the blend of 1995: 0.75 * 4/54,
    // about 0.056.
    QTest::newRow("1998 as 1995: Maria fading") << 1998 << "Maria" << 0.75 * (1 - later);
    // A name in both lists adds up its two parts: 0.25 * 4/54 + 0.3 * 50/54, about 0.296.
    QTest::newRow("1990: Anna of both lists") << 1990 << "Anna" << 0.25 * (1 - later) + 0.3 * later;
    QTest::newRow("1995: Giulia of 1999's counts") << 1995 << "Giulia" << 0.6 * later;
    QTest::newRow("1999: Giulia at her share") << 1999 << "Giulia" << 0.5;
    // Giulia's listed 50 % leaves a tail of 0.5. Anna and Sofia split it by their counts, 30 and
    // 10, into 0.375 and 0.125.
    QTest::newRow("1999: the tail by 1999's counts") << 1999 << "Anna" << 0.5 * 30 / 40;
    QTest::newRow("1999: Sofia in the tail") << 1999 << "Sofia" << 0.5 * 10 / 40;
    // The chance is 0 and not -1: Maria keeps her place in the list but can no longer be drawn.
    QTest::newRow("1999: no elders' name") << 1999 << "Maria" << 0.0;
    QTest::newRow("1999: not yet Aurora") << 1999 << "Aurora" << 0.0;
    QTest::newRow("2000: Sofia at her share") << 2000 << "Sofia" << 0.4;
    QTest::newRow("2000: Aurora, new") << 2000 << "Aurora" << 0.1;
    // Sofia and Aurora take 0.4 + 0.1, so the tail is 0.5 again. Sofia has left it, and the counts
    // 60 and 30 give Giulia 1/3 and Anna 1/6.
    QTest::newRow("2000: Giulia in the tail") << 2000 << "Giulia" << 0.5 * 60 / 90;
    QTest::newRow("after the last year as it") << 2030 << "Anna" << 0.5 * 30 / 90;
    QTest::newRow("no boy among the girls") << 1999 << "Luca" << -1.0;
}

// The draw of each year of birth gives each name its chance, read exactly from the tables.
void TestItalyGenerations::eachYearItsSharesAndTheTail() {
    QFETCH(int, year);
    QFETCH(QString, name);
    QFETCH(double, chance);
    const NameList list = fixtureGirls();
    QCOMPARE(list.firstListedYear, 1999);
    const double got = chanceOf(list, year, name.toStdString());
    QVERIFY2(qAbs(got - chance) < 1e-6, qPrintable(QString::number(got, 'g', 9)));
}

void TestItalyGenerations::refuseAFaultyList_data() {
    QTest::addColumn<QByteArray>("byYear");
    QTest::addColumn<QString>("message");
    const QByteArray header = "year\tsex\tname\tpercent\n";
    QTest::newRow("header") << QByteArray("year\tname\tpercent\n1999\tGiulia\t5\n")
                            << "names_by_year.tsv:1: the header is not year\tsex\tname\tpercent";
    QTest::newRow("a year of letters") << header + "19x9\tF\tGiulia\t5\n"
                                       << "names_by_year.tsv:2: '19x9' is not a year from 1900 on";
    QTest::newRow("a year before 1900") << header + "1899\tF\tGiulia\t5\n"
                                        << "names_by_year.tsv:2: '1899' is not a year from 1900 on";
    QTest::newRow("years out of order") << header + "2000\tF\tGiulia\t5\n1999\tF\tSofia\t5\n"
                                        << "names_by_year.tsv:3: a year before the line above's";
    QTest::newRow("a sex") << header + "1999\tX\tGiulia\t5\n"
                           << "names_by_year.tsv:2: a sex other than F or M";
    QTest::newRow("a percent of letters") << header + "1999\tF\tGiulia\tfive\n"
                                          << "names_by_year.tsv:2: 'five' is not a positive number";
    QTest::newRow("a percent of 0") << header + "1999\tF\tGiulia\t0\n"
                                    << "names_by_year.tsv:2: '0' is not a positive number";
    QTest::newRow("a name twice") << header + "1999\tF\tGiulia\t5\n1999\tF\tGiulia\t3\n"
                                  << "names_by_year.tsv:3: 'Giulia' twice in one year";
    QTest::newRow("no year of this sex") << header + "1999\tM\tLuca\t5\n"
                                         << "names_by_year.tsv:1: no names of sex F";
    // The year 2000 does have a row, but a boy's: gaps are looked for within the one sex being
    // weighed.
    QTest::newRow("a year missing")
        << header + "1999\tF\tGiulia\t5\n2000\tM\tLuca\t5\n2001\tF\tSofia\t5\n"
        << "names_by_year.tsv:1: a year without names of sex F";
    QTest::newRow("shares reaching 100 %")
        << header + "1999\tF\tGiulia\t60\n1999\tF\tAnna\t40\n"
        << "names_by_year.tsv:1: the names of 1999 reach 100 % or leave no tail";
    // The shares come to only 10 %, but the counts hold just Giulia and Anna, so no name is left
    // to take the other 90 %.
    QTest::newRow("every name of 1999 listed")
        << header + "1999\tF\tGiulia\t5\n1999\tF\tAnna\t5\n"
        << "names_by_year.tsv:1: the names of 1999 reach 100 % or leave no tail";
}

void TestItalyGenerations::refuseAFaultyList() {
    QFETCH(QByteArray, byYear);
    QFETCH(QString, message);
    NameList list;
    list.names.push_back(parseName("Maria", "fixture", 1));
    list.names.back().weight = 1;
    try {
        weighByGeneration(list, "name\tcount\nGiulia\t60\nAnna\t30\n", byYear.toStdString(), 'F');
        // Reached only when nothing was thrown; QFAIL records the failure and returns. An
        // exception of a type other than runtime_error is not caught here.
        QFAIL("weighed");
    } catch (const std::runtime_error& error) {
        QCOMPARE(QString::fromUtf8(error.what()), message);
    }
}

// The girls born in 2001 and in 2019 as the program draws them: each name at its published share
// of that year, exactly in the table and within sampling error in 200,000 draws; Sofia, Aurora
// and Ginevra risen between them, Martina and Alessia fallen.
void TestItalyGenerations::girlsOf2001And2019() {
    const NameList& girls = italyGirls();
    const int draws = 200000;
    std::map<std::pair<int, std::string>, double> drawn;
    for (const int year : {2001, 2019}) {
        RandomSource source = blockSource(std::uint64_t(year), 7);
        // One counter for each name, since a draw gives an index into names.
        std::vector<int> counts(girls.names.size(), 0);
        for (int i = 0; i < draws; ++i)
            ++counts[girls.forYear(year).draw(source.bits())];
        for (const char* name : {"Sofia", "Aurora", "Ginevra", "Martina", "Alessia"}) {
            const double published = publishedShare(year, name);
            QVERIFY2(published > 0, name);
            // This check must come before the counts are read: for a name missing from the list
            // chanceOf gives -1, the check fails and returns, and indexOf is not used past the end
            // of counts.
            QVERIFY2(qAbs(chanceOf(girls, year, name) - published) < 1e-6, name);
            const double share = double(counts[indexOf(girls, name)]) / draws;
            // Standard deviation of a share over independent draws. For a published 1 % it is
            // about 0.00022, so the check below allows about 0.0011 either way.
            const double sd = std::sqrt(published * (1 - published) / draws);
            QVERIFY2(qAbs(share - published) < 5 * sd, name);
            drawn[std::pair(year, std::string(name))] = share;
        }
    }
    for (const char* name : {"Sofia", "Aurora", "Ginevra"})
        QVERIFY2((drawn[std::pair(2019, std::string(name))] >
                  1.5 * drawn[std::pair(2001, std::string(name))]),
                 name);
    for (const char* name : {"Martina", "Alessia"})
        QVERIFY2((drawn[std::pair(2019, std::string(name))] <
                  0.5 * drawn[std::pair(2001, std::string(name))]),
                 name);
}

// The whole span on the real lists: Giuseppina fades with the elders, Alessia, unknown to the
// elders' list, comes with the births of the 1990s; the years outside the tables take the
// nearest.
void TestItalyGenerations::namesFollowTheBirthYear() {
    const NameList& girls = italyGirls();
    QVERIFY(chanceOf(girls, 1940, "Giuseppina") > 0.015);
    QVERIFY(chanceOf(girls, 2020, "Giuseppina") < 0.004);
    QVERIFY(chanceOf(girls, 1995, "Alessia") > 0.025);
    // Against 0.0 the comparison passes only for exactly 0, and a name missing from the list would
    // give -1, so Alessia must be present without any chance.
    QCOMPARE(chanceOf(girls, 1940, "Alessia"), 0.0);
    // Comparing addresses shows that both years use the very same table, not just equal ones.
    QCOMPARE(&girls.forYear(1890), &girls.forYear(1905));
    QCOMPARE(&girls.forYear(2035), &girls.forYear(2021));
    QVERIFY(&girls.forYear(2020) != &girls.forYear(2021));
    QVERIFY(&girls.forYear(1998) != &girls.forYear(1999));
}

QTEST_APPLESS_MAIN(TestItalyGenerations)
#include "test_italy_generations.moc"
