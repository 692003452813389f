#include "suites.h"

#include "ui/widgets/color.h"
#include "ui/widgets/progress_bar.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QElapsedTimer>
#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>

namespace {

constexpr int black = 0;
constexpr int lightBlue = 16744576;
constexpr int green = 65280;

// The loading bar as the window sets it up: 4935 x 615 twips.
void setUpLoadingBar(ProgressBar& bar) {
    bar.resize(329, 41);
    bar.setMax(QStringLiteral("40"));
    bar.setBarcolor(black);
    bar.setValuecolor(lightBlue);
    bar.setBackcolor(green);
    bar.setValuefont(QFont(QStringLiteral("DejaVu Sans"), 8));
}

// Pixels of the given colour along a row that lies above the percentage text.
int countInRow(const QImage& image, int y, const QColor& colour) {
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, y) == colour)
            ++count;
    }
    return count;
}

// Records the area of every paint the bar receives.
class PaintedArea : public QObject {
public:
    explicit PaintedArea(QWidget* widget) { widget->installEventFilter(this); }
    int last = 0;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            last = 0;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                last += r.width() * r.height();
        }
        return false;
    }
};

} // namespace

class TestProgressBar : public QObject {
    Q_OBJECT

private slots:
    void keepsItsSettings();
    void keepsValuesPastEitherEnd_data();
    void keepsValuesPastEitherEnd();
    void paintsTheFilledShare_data();
    void paintsTheFilledShare();
    void drawsFrameAndPercentageInBarcolor();
    void ticksRepaintOnlyWhatChanges_data();
    void ticksRepaintOnlyWhatChanges();
    void fastTicksRepaintAtTheScreensRate();
    void exposesItsValue_data();
    void exposesItsValue();
};

void TestProgressBar::keepsItsSettings() {
    ProgressBar bar;
    const QFont font(QStringLiteral("DejaVu Sans"), 8);
    bar.setMax(QStringLiteral("40"));
    bar.setBarcolor(black);
    bar.setValuecolor(lightBlue);
    bar.setBackcolor(green);
    bar.setValuefont(font);
    bar.setValue(7);

    QCOMPARE(bar.max(), QStringLiteral("40"));
    QCOMPARE(bar.barcolor(), black);
    QCOMPARE(bar.valuecolor(), lightBlue);
    QCOMPARE(bar.backcolor(), green);
    QCOMPARE(bar.valuefont(), font);
    QCOMPARE(bar.value(), 7);
    QCOMPARE(bar.property("max").toString(), QStringLiteral("40"));
    QCOMPARE(bar.property("value").toInt(), 7);
}

void TestProgressBar::keepsValuesPastEitherEnd_data() {
    QTest::addColumn<int>("value");
    QTest::newRow("41 past max 40") << 41;
    QTest::newRow("-1 below zero") << -1;
}

void TestProgressBar::keepsValuesPastEitherEnd() {
    QFETCH(int, value);
    ProgressBar bar;
    setUpLoadingBar(bar);
    bar.setValue(value);
    QCOMPARE(bar.value(), value);
}

void TestProgressBar::paintsTheFilledShare_data() {
    QTest::addColumn<QString>("max");
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("share");

    QTest::newRow("0 of 40 empty") << "40" << 0 << 0.0;
    QTest::newRow("10 of 40 a quarter") << "40" << 10 << 0.25;
    QTest::newRow("20 of 40 half") << "40" << 20 << 0.5;
    QTest::newRow("40 of 40 full") << "40" << 40 << 1.0;
    QTest::newRow("41 of 40 still full") << "40" << 41 << 1.0;
    QTest::newRow("-3 of 40 empty") << "40" << -3 << 0.0;
    QTest::newRow("1 of 4 a quarter") << "4" << 1 << 0.25;
    QTest::newRow("max text not a number empty") << "quaranta" << 20 << 0.0;
    QTest::newRow("max 0 empty") << "0" << 0 << 0.0;
}

void TestProgressBar::paintsTheFilledShare() {
    QFETCH(QString, max);
    QFETCH(int, value);
    QFETCH(double, share);

    ProgressBar bar;
    setUpLoadingBar(bar);
    bar.setMax(max);
    bar.setValue(value);
    const QImage image = bar.grab().toImage();

    // Inside the one-pixel frame the trough is 327 pixels wide.
    const int trough = bar.width() - 2;
    const int row = 4;
    const int filled = countInRow(image, row, colorFromRgb24(lightBlue));
    const int empty = countInRow(image, row, colorFromRgb24(green));
    QVERIFY2(qAbs(filled - trough * share) <= 1.0,
             qPrintable(QStringLiteral("filled %1 of %2").arg(filled).arg(trough)));
    QCOMPARE(filled + empty, trough);
    if (filled > 0)
        QCOMPARE(image.pixelColor(1, row), colorFromRgb24(lightBlue));
    if (empty > 0)
        QCOMPARE(image.pixelColor(bar.width() - 2, row), colorFromRgb24(green));
}

void TestProgressBar::drawsFrameAndPercentageInBarcolor() {
    ProgressBar bar;
    setUpLoadingBar(bar);
    bar.setValue(20);
    const QImage image = bar.grab().toImage();
    const QColor ink = colorFromRgb24(black);

    QCOMPARE(image.pixelColor(0, 0), ink);
    QCOMPARE(image.pixelColor(bar.width() - 1, bar.height() / 2), ink);
    QCOMPARE(image.pixelColor(bar.width() / 2, bar.height() - 1), ink);

    const int middle = bar.height() / 2;
    int inked = 0;
    for (int y = middle - 4; y <= middle + 4; ++y) {
        for (int x = bar.width() / 2 - 20; x < bar.width() / 2 + 20; ++x) {
            if (image.pixelColor(x, y).lightness() < 64)
                ++inked;
        }
    }
    QVERIFY2(inked > 10, "no percentage text in the middle of the bar");
}

void TestProgressBar::ticksRepaintOnlyWhatChanges_data() {
    QTest::addColumn<QList<int>>("values");

    QList<int> up;
    for (int v = 1; v <= 40; ++v)
        up << v;
    QTest::newRow("the 40 ticks of a loading") << up;
    QTest::newRow("back to 0 at the end") << QList<int>{39, 40, 0};
    QTest::newRow("jumps and values past either end") << QList<int>{25, 3, 41, 60, -2, 40, 17};
}

// What the window shows after each partial repaint is what a whole paint of the bar draws.
void TestProgressBar::ticksRepaintOnlyWhatChanges() {
    QFETCH(QList<int>, values);

    QWidget window;
    window.resize(345, 100);
    ProgressBar bar(&window);
    setUpLoadingBar(bar);
    bar.move(8, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The first paint of the window, which covers everything.
    QCoreApplication::processEvents();
    PaintedArea painted(&bar);
    const int whole = bar.width() * bar.height();
    const auto onScreen = [&window] {
        return window.screen()
            ->grabWindow(window.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const auto drawnWhole = [&window] {
        return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };

    int previous = bar.value();
    for (const int value : values) {
        const bool tick = value == previous + 1;
        previous = value;
        painted.paints = 0;
        bar.setValue(value);
        QTRY_VERIFY2_WITH_TIMEOUT(painted.paints > 0, "no repaint", 1000);
        const int repainted = painted.last;
        QVERIFY2(onScreen() == drawnWhole(),
                 qPrintable(QStringLiteral("stale pixels after the value %1").arg(value)));
        // A tick changes a sliver of the fill and the percentage; a jump may change most of it.
        QVERIFY2(!tick || repainted * 4 < whole,
                 qPrintable(QStringLiteral("the value %1 repainted %2 of %3 pixels")
                                .arg(value)
                                .arg(repainted)
                                .arg(whole)));
    }
}

// Ticks faster than a screen shows pictures are painted at its rate, the last one included.
void TestProgressBar::fastTicksRepaintAtTheScreensRate() {
    QWidget window;
    window.resize(345, 100);
    ProgressBar bar(&window);
    setUpLoadingBar(bar);
    bar.move(8, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    PaintedArea painted(&bar);

    QElapsedTimer clock;
    clock.start();
    for (int value = 1; value <= 40; ++value) {
        bar.setValue(value);
        QCoreApplication::processEvents();
    }
    const qint64 took = clock.elapsed();
    QVERIFY2(painted.paints <= took / 16 + 2,
             qPrintable(QStringLiteral("%1 repaints in %2 ms").arg(painted.paints).arg(took)));
    QTRY_COMPARE_WITH_TIMEOUT(
        window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32),
        window.grab().toImage().convertToFormat(QImage::Format_RGB32), 1000);
}

void TestProgressBar::exposesItsValue_data() {
    QTest::addColumn<QString>("max");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("maximum");

    QTest::newRow("7 of 40") << "40" << 7 << 7 << 40;
    QTest::newRow("41 of 40 reads as full") << "40" << 41 << 40 << 40;
    QTest::newRow("-1 reads as 0") << "40" << -1 << 0 << 40;
    QTest::newRow("max no number") << "quaranta" << 5 << 0 << 0;
}

void TestProgressBar::exposesItsValue() {
    QFETCH(QString, max);
    QFETCH(int, value);
    QFETCH(int, current);
    QFETCH(int, maximum);

    ProgressBar bar;
    setUpLoadingBar(bar);
    bar.setMax(max);
    bar.setValue(value);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&bar);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::ProgressBar);
    QAccessibleValueInterface* reading = accessible->valueInterface();
    QVERIFY(reading);
    QCOMPARE(reading->currentValue().toInt(), current);
    QCOMPARE(reading->minimumValue().toInt(), 0);
    QCOMPARE(reading->maximumValue().toInt(), maximum);
    reading->setCurrentValue(3);
    QCOMPARE(bar.value(), value);
}

int runProgressBarTests(int argc, char* argv[]) {
    TestProgressBar test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_progress_bar.moc"
