/*
 * Compares the name tables built into the program with those weighed afresh from the lists, and
 * checks who owns the columns of a copied alias table. The differenceOf overloads build on each
 * other, from alias table to name list and foreign draw, and return the first difference as text,
 * or an empty string when there is none. That text becomes the failure message.
 */
#include "generator/alias_table.h"
#include "generator/italy_names.h"

#include <QTest>

#include <memory>
#include <string>
#include <tuple>

namespace {

// Where two tables first differ, or empty.
std::string differenceOf(const AliasTable& made, const AliasTable& compiled) {
    // The sizes must agree before the loop, which uses one index for both tables.
    if (made.size() != compiled.size() || made.total() != compiled.total())
        return "size or total";
    for (std::uint32_t i = 0; i < made.size(); ++i)
        if (made.column(i).threshold != compiled.column(i).threshold ||
            made.column(i).alias != compiled.column(i).alias)
            return "column " + std::to_string(i);
    return {};
}

std::string differenceOf(const NameList& made, const NameList& compiled) {
    if (made.names.size() != compiled.names.size())
        return "the number of names";
    for (std::size_t i = 0; i < made.names.size(); ++i) {
        const NameList::Name& a = made.names[i];
        const NameList::Name& b = compiled.names[i];
        if (a.utf8 != b.utf8 || a.text != b.text || a.weight != b.weight)
            return "name " + std::to_string(i) + " " + a.utf8 + " against " + b.utf8;
    }
    if (auto d = differenceOf(made.draw, compiled.draw); !d.empty())
        return "the draw: " + d;
    // The number of generations is compared first, because the loop below indexes both lists by
    // the length of the first.
    if (made.firstListedYear != compiled.firstListedYear ||
        made.byGeneration.size() != compiled.byGeneration.size())
        return "the generations";
    for (std::size_t i = 0; i < made.byGeneration.size(); ++i)
        if (auto d = differenceOf(made.byGeneration[i], compiled.byGeneration[i]); !d.empty())
            return "generation " + std::to_string(i) + ": " + d;
    if (made.byRegion.size() != compiled.byRegion.size())
        return "the regions";
    for (std::size_t i = 0; i < made.byRegion.size(); ++i) {
        const NameList::Regional& a = made.byRegion[i];
        const NameList::Regional& b = compiled.byRegion[i];
        if (a.extraBelow != b.extraBelow || a.names != b.names)
            return "region " + std::to_string(i);
        if (auto d = differenceOf(a.extra, b.extra); !d.empty())
            return "region " + std::to_string(i) + ": " + d;
    }
    return {};
}

std::string differenceOf(const ForeignNames::Draw& made, const ForeignNames::Draw& compiled) {
    return made.names != compiled.names ? "the names" : differenceOf(made.draw, compiled.draw);
}

} // namespace

class TestNameTables : public QObject {
    Q_OBJECT

private slots:
    void compiledAsWeighed();
    void aliasTableCopiesOwnTheirColumns();
};

// The tables the build made are those the lists give when weighed now: every name, weight and
// column of every draw, so the persons drawn from them are the same.
void TestNameTables::compiledAsWeighed() {
    const ItalyNames made = weighItalyNames();
    const ItalyNames& compiled = italyNames();
    // Two empty lists would count as equal, so this makes sure there is something to compare.
    QVERIFY(!made.female.byGeneration.empty() && !made.surnames.byRegion.empty() &&
            !made.foreign.empty());
    // The tuples hold pointers, so the lists themselves are not copied into the initializer list.
    for (const auto& [what, a, b] : {std::tuple{"female", &made.female, &compiled.female},
                                     std::tuple{"male", &made.male, &compiled.male},
                                     std::tuple{"surnames", &made.surnames, &compiled.surnames}})
        QVERIFY2(differenceOf(*a, *b).empty(),
                 (std::string(what) + ": " + differenceOf(*a, *b)).c_str());
    QCOMPARE(made.foreign.size(), compiled.foreign.size());
    for (std::size_t i = 0; i < made.foreign.size(); ++i) {
        const ForeignNames& a = made.foreign[i];
        const ForeignNames& b = compiled.foreign[i];
        // Foreign names are paired by position, so the order of the states must be the same on
        // both sides too.
        QCOMPARE(a.state, b.state);
        for (const auto& [x, y] : {std::pair{&a.female, &b.female}, std::pair{&a.male, &b.male},
                                   std::pair{&a.surnamesOfWomen, &b.surnamesOfWomen},
                                   std::pair{&a.surnamesOfMen, &b.surnamesOfMen}})
            QVERIFY2(differenceOf(*x, *y).empty(), (a.state + ": " + differenceOf(*x, *y)).c_str());
    }
}

// A copy of a table made from weights draws from its own columns once the original is gone; a
// copy of a table over columns made before reads those.
void TestNameTables::aliasTableCopiesOwnTheirColumns() {
    // Uneven weights make the columns need aliases: the mean is 23/5 = 4.6, so 1, 3 and 0 fall
    // short and are filled up from 7 and 12. The entry of weight 0 leaves its whole column to its
    // alias.
    const std::vector<std::uint32_t> weights{1, 7, 3, 0, 12};
    auto original = std::make_unique<AliasTable>(weights);
    // Built separately from the same weights, so it stays a valid yardstick after the original is
    // gone.
    const AliasTable reference(weights);
    AliasTable copy(*original);
    // Assignment to an existing table is tried as well as copy construction, since each has its
    // own code path in C++.
    AliasTable assigned;
    assigned = *original;
    // The original must go before the comparisons; while it lived, a copy that still pointed at
    // its columns would pass unnoticed.
    original.reset();
    QVERIFY(differenceOf(copy, reference).empty());
    QVERIFY(differenceOf(assigned, reference).empty());
    const AliasTable over = AliasTable::over(reference.columns(), reference.total());
    const AliasTable overCopy(over);
    // Equal pointers show that the copy shares the columns. They belong to reference, which is
    // declared earlier and so outlives both tables over it.
    QCOMPARE(overCopy.columns().data(), reference.columns().data());
    QVERIFY(differenceOf(overCopy, reference).empty());
}

QTEST_APPLESS_MAIN(TestNameTables)
#include "test_name_tables.moc"
