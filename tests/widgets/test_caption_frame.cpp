#include "suites.h"

#include "ui/widgets/caption_frame.h"

#include <QImage>
#include <QTest>

namespace {

// The loading frame as the window sets it up: 345 x 217 px, white caption on black.
void setUpLoadingFrame(CaptionFrame& frame) {
    frame.resize(345, 217);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    frame.setFont(font);
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    frame.setPalette(palette);
    frame.setAutoFillBackground(true);
}

bool lit(const QImage& image, int x, int y) {
    return image.pixelColor(x, y).lightness() > 64;
}

} // namespace

class TestCaptionFrame : public QObject {
    Q_OBJECT

private slots:
    void captionSitsOnTheTopBorder();
};

void TestCaptionFrame::captionSitsOnTheTopBorder() {
    CaptionFrame frame(QStringLiteral("LOADING..."));
    setUpLoadingFrame(frame);
    const QImage image = frame.grab().toImage();
    const int line = frame.topLineY();
    const QRect caption = frame.captionRect();

    // The caption's lit pixels, above the middle of the frame.
    QRect text;
    for (int y = 0; y < caption.bottom() + 4; ++y) {
        for (int x = caption.left(); x <= caption.right(); ++x) {
            if (lit(image, x, y) && y != line)
                text |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY2(text.width() > 30, "no caption drawn");
    // A few pixels in from the left edge, and nothing lit left of it but the border.
    QVERIFY2(text.left() >= 4 && text.left() <= 12,
             qPrintable(QStringLiteral("the caption starts at x = %1").arg(text.left())));
    for (int y = 0; y < line; ++y) {
        for (int x = 0; x < caption.left(); ++x)
            QVERIFY2(!lit(image, x, y),
                     qPrintable(QStringLiteral("lit at (%1, %2)").arg(x).arg(y)));
    }
    // On the border: the top line runs through the caption's height, broken where it stands.
    QVERIFY2(text.top() < line && text.bottom() > line,
             qPrintable(QStringLiteral("caption rows %1-%2, line at %3")
                            .arg(text.top())
                            .arg(text.bottom())
                            .arg(line)));
    QVERIFY(image.pixelColor(1, line) != Qt::black);
    QVERIFY(image.pixelColor(caption.right() + 3, line) != Qt::black);
    QVERIFY(image.pixelColor(frame.width() - 3, line) != Qt::black);
    QCOMPARE(image.pixelColor(caption.left() + 1, line), QColor(Qt::black));
    // Nothing else above the line.
    for (int x = caption.right() + 1; x < frame.width(); ++x)
        QVERIFY(!lit(image, x, line - 2));
}

int runCaptionFrameTests(int argc, char* argv[]) {
    TestCaptionFrame test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_caption_frame.moc"
