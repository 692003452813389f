#include "suites.h"

#include "ui/widgets/color.h"

#include <QTest>

class TestColor : public QObject {
    Q_OBJECT

private slots:
    void colorFromRgb24_data();
    void colorFromRgb24();
};

void TestColor::colorFromRgb24_data() {
    QTest::addColumn<int>("rgb24");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("0 black") << 0 << QColor(0, 0, 0);
    QTest::newRow("128 dark red") << 128 << QColor(128, 0, 0);
    QTest::newRow("65280 green") << 65280 << QColor(0, 255, 0);
    QTest::newRow("16744576 light blue") << 16744576 << QColor(128, 128, 255);
    QTest::newRow("16777215 white") << 16777215 << QColor(255, 255, 255);
    QTest::newRow("255 red in the low byte") << 0x0000FF << QColor(255, 0, 0);
    QTest::newRow("16711680 blue in the high byte") << 0xFF0000 << QColor(0, 0, 255);
    QTest::newRow("0x01000080 top byte ignored") << 0x01000080 << QColor(128, 0, 0);
}

void TestColor::colorFromRgb24() {
    QFETCH(int, rgb24);
    QFETCH(QColor, expected);
    QCOMPARE(::colorFromRgb24(rgb24), expected);
}

int runColorTests(int argc, char* argv[]) {
    TestColor test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_color.moc"
