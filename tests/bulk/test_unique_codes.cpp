#include "bulk/unique_codes.h"

#include <QTest>

namespace {

// A task of rows "<person> <code>\n", each code marked where it begins.
void fill(TaskBytes& bytes, const QList<QByteArray>& codes) {
    bytes.clear();
    for (qsizetype i = 0; i < codes.size(); ++i) {
        bytes.append(QByteArray::number(i).toStdString() + " ");
        bytes.mark(bytes.end());
        bytes.append(codes[i].toStdString() + "\n");
    }
}

QList<QByteArray> codesOf(TaskBytes& bytes) {
    QList<QByteArray> codes;
    for (const std::uint32_t mark : bytes.marks())
        codes << QByteArray(bytes.data() + mark, 16);
    return codes;
}

UniqueCodes forRun(std::uint64_t persons) {
    auto made = UniqueCodes::forRun(persons);
    if (!std::holds_alternative<UniqueCodes>(made))
        qFatal("%s", std::get<std::string>(made).c_str());
    return std::move(std::get<UniqueCodes>(made));
}

} // namespace

class TestUniqueCodes : public QObject {
    Q_OBJECT

private slots:
    void repeatsBecomeOmocodesInOrder();
    void allEightGiven();
    void notOfTheStandardForm_data();
    void notOfTheStandardForm();
    void rowsLeftUnmarked();
    void moreMemoryThanTheMachineHas();
};

// The first comer keeps the plain code; later ones, in this task or a later one, take the next
// omocode.
void TestUniqueCodes::repeatsBecomeOmocodesInOrder() {
    UniqueCodes unique = forRun(16);
    TaskBytes bytes;
    fill(bytes, {"RSSMRC77C05H501S", "BNCLCU80C05M272Q", "RSSMRC77C05H501S", "RSSMRC77C05H501S"});
    QVERIFY(unique.give(bytes, 0, bytes.marks().size()));
    QCOMPARE(codesOf(bytes), (QList<QByteArray>{"RSSMRC77C05H501S", "BNCLCU80C05M272Q",
                                                "RSSMRC77C05H50MK", "RSSMRC77C05H5LMV"}));
    QCOMPARE(QByteArray(bytes.view().data(), 2), "0 ");
    fill(bytes, {"BNCLCU80C05M272Q", "RSSMRC77C05H501S", "RSSMRC77C05H501S"});
    QVERIFY(unique.give(bytes, 4, 3));
    QCOMPARE(codesOf(bytes),
             (QList<QByteArray>{"BNCLCU80C05M27NF", "RSSMRC77C05HRLMQ", "RSSMRC77C0RHRLML"}));
    QCOMPARE(unique.codes(), std::uint64_t(2));
}

void TestUniqueCodes::allEightGiven() {
    UniqueCodes unique = forRun(16);
    TaskBytes bytes;
    fill(bytes, QList<QByteArray>(8, "RSSMRC77C05H501S"));
    QVERIFY(unique.give(bytes, 100, 8));
    const QList<QByteArray> codes = codesOf(bytes);
    QCOMPARE(codes.last(), "RSSMRCTTCLRHRLMF");
    QCOMPARE(QSet<QByteArray>(codes.begin(), codes.end()).size(), 8);
    fill(bytes, {"BNCLCU80C05M272Q", "RSSMRC77C05H501S"});
    QVERIFY(!unique.give(bytes, 108, 2));
    QCOMPARE(QString::fromStdString(unique.failure()),
             "--unique: person 109 has the tax code RSSMRC77C05H501S, whose plain code and 7 "
             "omocodes are all given already");
}

void TestUniqueCodes::notOfTheStandardForm_data() {
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QString>("failure");
    QTest::newRow("unmarked") << QByteArray()
                              << "--unique: the tax code of person 1 is not of the standard form "
                                 "(16 letters and digits), so it has no omocodes";
    QTest::newRow("a place of letters")
        << QByteArray("RSSMRC77C05ROMAS")
        << "--unique: the tax code RSSMRC77C05ROMAS of person 1 is not of the standard form, so "
           "it has no omocodes";
}

void TestUniqueCodes::notOfTheStandardForm() {
    QFETCH(QByteArray, code);
    QFETCH(QString, failure);
    UniqueCodes unique = forRun(16);
    TaskBytes bytes;
    fill(bytes, {"RSSMRC77C05H501S"});
    if (code.isEmpty()) {
        bytes.append("a code of another form\n");
        bytes.markNothing();
    } else {
        bytes.mark(bytes.end());
        bytes.append(code.toStdString() + "\n");
    }
    QVERIFY(!unique.give(bytes, 0, bytes.marks().size()));
    QCOMPARE(QString::fromStdString(unique.failure()), failure);
}

// A maker that marks fewer rows than it wrote would let their codes through unchanged.
void TestUniqueCodes::rowsLeftUnmarked() {
    UniqueCodes unique = forRun(16);
    TaskBytes bytes;
    fill(bytes, {"RSSMRC77C05H501S", "RSSMRC77C05H501S"});
    bytes.append("a row of no mark\n");
    QVERIFY(!unique.give(bytes, 40, 3));
    QCOMPARE(QString::fromStdString(unique.failure()),
             "--unique: the codes of persons 40 to 42 were not marked to be given");
}

void TestUniqueCodes::moreMemoryThanTheMachineHas() {
    auto made = UniqueCodes::forRun(1'000'000'000'000);
    QVERIFY(std::holds_alternative<std::string>(made));
    const QString message = QString::fromStdString(std::get<std::string>(made));
    // The tightest bound names itself: the memory available now, short of a tighter limit.
    QVERIFY2(message.startsWith("--unique needs 9313.2 GiB for 1000000000000 persons (10 bytes a "
                                "person), more than ") &&
                 message.contains(" GiB "),
             qPrintable(message));
}

QTEST_APPLESS_MAIN(TestUniqueCodes)
#include "test_unique_codes.moc"
