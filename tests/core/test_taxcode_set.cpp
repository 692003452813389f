#include "core/taxcode_set.h"

#include <QTest>

#include <set>

namespace {

TaxCodeBytes bytesOf(const char* text) {
    TaxCodeBytes code;
    std::copy_n(text, code.size(), code.begin());
    return code;
}

} // namespace

class TestTaxCodeSet : public QObject {
    Q_OBJECT

private slots:
    void packing_data();
    void packing();
    void everyFieldCounts();
    void eightCodesThenNone();
    void growsAndKeepsCounts();
};

void TestTaxCodeSet::packing_data() {
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<bool>("packs");
    QTest::newRow("plain") << QByteArray("RSSMRC77C05H501S") << true;
    QTest::newRow("the largest of each field") << QByteArray("ZZZZZZ99T71Z999X") << true;
    QTest::newRow("the smallest of each field") << QByteArray("AAAAAA00A01A000X") << true;
    QTest::newRow("an omocode is not plain") << QByteArray("RSSMRC77C05H50MK") << false;
    QTest::newRow("day 00") << QByteArray("RSSMRC77C00H501S") << false;
    QTest::newRow("day 72") << QByteArray("RSSMRC77C72H501S") << false;
    QTest::newRow("month F") << QByteArray("RSSMRC77F05H501S") << false;
    QTest::newRow("a digit for a letter") << QByteArray("RSSMR777C05H501S") << false;
    QTest::newRow("a place of four letters") << QByteArray("RSSMRC77C05HABCS") << false;
    QTest::newRow("lower case") << QByteArray("rssmrc77c05h501s") << false;
}

void TestTaxCodeSet::packing() {
    QFETCH(QByteArray, code);
    QFETCH(bool, packs);
    const auto key = packPlainCode(bytesOf(code.constData()));
    QCOMPARE(key.has_value(), packs);
    if (key)
        QVERIFY(*key < (std::uint64_t{1} << 60));
}

// Codes that differ in one place get keys of their own; the check letter is not part of the key.
void TestTaxCodeSet::everyFieldCounts() {
    const QByteArray base = "RSSMRC77C05H501S";
    std::set<std::uint64_t> keys{*packPlainCode(bytesOf(base.constData()))};
    const QByteArray letters = "ABCDEHLMPRSTXYZ";
    const QByteArray digits = "0123456789";
    int variants = 1;
    for (int at = 0; at < 15; ++at) {
        const bool digitPlace = (at >= 6 && at <= 7) || (at >= 9 && at <= 10) || at >= 12;
        for (const char c : digitPlace ? digits : letters) {
            QByteArray code = base;
            code[at] = c;
            if (code == base)
                continue;
            const auto key = packPlainCode(bytesOf(code.constData()));
            if (!key)
                continue; // a month letter or day out of range
            keys.insert(*key);
            ++variants;
        }
    }
    QCOMPARE(int(keys.size()), variants);
    QCOMPARE(*packPlainCode(bytesOf("RSSMRC77C05H501S")),
             *packPlainCode(bytesOf("RSSMRC77C05H501A")));
}

void TestTaxCodeSet::eightCodesThenNone() {
    auto set = TaxCodeSet::create(TaxCodeSet::slotsFor(4));
    QVERIFY(set);
    for (int given = 0; given <= MaxOmocodeLevel; ++given)
        QCOMPARE(set->give(42), std::optional<int>(given));
    QCOMPARE(set->give(42), std::nullopt);
    QCOMPARE(set->give(42), std::nullopt);
    QVERIFY(!set->outOfMemory());
    // Another code, even one whose slot lies next to it, starts at the plain code.
    QCOMPARE(set->give(43), std::optional<int>(0));
    QCOMPARE(set->give(0), std::optional<int>(0));
    QCOMPARE(set->size(), std::uint64_t(3));
}

void TestTaxCodeSet::growsAndKeepsCounts() {
    auto set = TaxCodeSet::create(16);
    QVERIFY(set);
    constexpr std::uint64_t codes = 10000;
    for (std::uint64_t key = 0; key < codes; ++key)
        QCOMPARE(set->give(key * 7919), std::optional<int>(0));
    for (std::uint64_t key = 0; key < codes; key += 2)
        QCOMPARE(set->give(key * 7919), std::optional<int>(1));
    QCOMPARE(set->size(), codes);
    QVERIFY(double(set->size()) <= TaxCodeSet::MaxLoad * double(set->capacity()));
    for (std::uint64_t key = 0; key < codes; ++key)
        QCOMPARE(set->give(key * 7919), std::optional<int>(key % 2 == 0 ? 2 : 1));
    // Sized for its codes at the start, it never grows.
    auto sized = TaxCodeSet::create(TaxCodeSet::slotsFor(codes));
    const std::uint64_t capacity = sized->capacity();
    for (std::uint64_t key = 0; key < codes; ++key)
        sized->give(key);
    QCOMPARE(sized->capacity(), capacity);
}

QTEST_APPLESS_MAIN(TestTaxCodeSet)
#include "test_taxcode_set.moc"
