#include "suites.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QTest>
#include <QtEndian>

namespace {

const QString bannerPath = QStringLiteral(":/pictures/banner.jpg");
const QString iconPath = QStringLiteral(":/pictures/larvanto.ico");

struct IconEntry {
    int size;
    int bitsPerPixel;
    friend bool operator==(const IconEntry&, const IconEntry&) = default;
};

// The directory of an ICO file, as Windows reads it to pick an image.
QList<IconEntry> iconDirectory(const QByteArray& file) {
    QList<IconEntry> entries;
    if (file.size() < 6)
        return entries;
    const auto* bytes = reinterpret_cast<const uchar*>(file.constData());
    const int count = qFromLittleEndian<quint16>(bytes + 4);
    for (int i = 0; i < count && file.size() >= 6 + 16 * (i + 1); ++i) {
        const uchar* entry = bytes + 6 + 16 * i;
        entries.append({entry[0] == 0 ? 256 : entry[0], qFromLittleEndian<quint16>(entry + 6)});
    }
    return entries;
}

int distinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    }
    return static_cast<int>(colours.size());
}

} // namespace

class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void bannerLoadsAtItsControlSize();
    void iconHoldsSixImages();
    void iconImagesDecode_data();
    void iconImagesDecode();
    void iconOffersEachSize();
};

void TestPictures::bannerLoadsAtItsControlSize() {
    const QImage banner(bannerPath);
    QVERIFY2(!banner.isNull(), "the banner resource is missing or unreadable");
    QCOMPARE(banner.size(), QSize(333, 155));
    // Its ground meets the black window: the corners must be black (JPEG noise aside).
    for (const QPoint corner : {QPoint(0, 0), QPoint(332, 0), QPoint(0, 154), QPoint(332, 154)})
        QVERIFY2(qMax(qMax(qRed(banner.pixel(corner)), qGreen(banner.pixel(corner))),
                      qBlue(banner.pixel(corner))) < 8,
                 "banner corner is not black");
}

void TestPictures::iconHoldsSixImages() {
    QFile file(iconPath);
    QVERIFY2(file.open(QIODevice::ReadOnly), "the icon resource is missing");
    const QList<IconEntry> expected{{16, 4}, {16, 8}, {32, 4}, {32, 8}, {48, 4}, {48, 8}};
    QCOMPARE(iconDirectory(file.readAll()), expected);
}

void TestPictures::iconImagesDecode_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("sixteenColours");

    QTest::newRow("16 px in 16 colours") << 0 << 16 << true;
    QTest::newRow("16 px in 256 colours") << 1 << 16 << false;
    QTest::newRow("32 px in 16 colours") << 2 << 32 << true;
    QTest::newRow("32 px in 256 colours") << 3 << 32 << false;
    QTest::newRow("48 px in 16 colours") << 4 << 48 << true;
    QTest::newRow("48 px in 256 colours") << 5 << 48 << false;
}

void TestPictures::iconImagesDecode() {
    QFETCH(int, index);
    QFETCH(int, side);
    QFETCH(bool, sixteenColours);

    QImageReader reader(iconPath);
    QCOMPARE(reader.imageCount(), 6);
    QVERIFY(reader.jumpToImage(index));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), QSize(side, side));

    // A transparent ground and an opaque chip: the mask is read back.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(side / 2, side / 2)), 255);

    if (sixteenColours) {
        // The transparent ground counts as one more colour.
        const int colours = distinctColours(image) - 1;
        QVERIFY2(colours <= 16, qPrintable(QStringLiteral("%1 colours").arg(colours)));
    } else {
        QVERIFY(reader.jumpToImage(index - 1));
        QVERIFY2(reader.read() != image, "the 256-colour image repeats the 16-colour one");
    }
}

void TestPictures::iconOffersEachSize() {
    const QIcon icon(iconPath);
    QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {48, 48}}));
}

int runPictureTests(int argc, char* argv[]) {
    TestPictures test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_pictures.moc"
