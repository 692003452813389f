#include "palette.h"

#include <QPainter>
#include <QSet>

namespace {

QImage onBlack(const QImage& image) {
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::black);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

QList<QRgb> coloursOf(const QImage& flat) {
    QSet<QRgb> seen;
    QList<QRgb> colours;
    for (int y = 0; y < flat.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(flat.constScanLine(y));
        for (int x = 0; x < flat.width(); ++x) {
            if (!seen.contains(line[x])) {
                seen.insert(line[x]);
                colours.append(line[x]);
            }
        }
    }
    return colours;
}

QImage withTableOf(QImage image, qsizetype size) {
    QList<QRgb> table = image.colorTable();
    table.resize(size, qRgb(0, 0, 0));
    image.setColorTable(table);
    return image;
}

} // namespace

QList<QRgb> vgaPalette() {
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

QImage toIndexed(const QImage& image, int colourCount) {
    const QImage flat = onBlack(image);
    if (colourCount == 16)
        return flat.convertToFormat(QImage::Format_Indexed8, vgaPalette(),
                                    Qt::ThresholdDither | Qt::AvoidDither);
    const QList<QRgb> own = coloursOf(flat);
    if (own.size() <= colourCount)
        return withTableOf(flat.convertToFormat(QImage::Format_Indexed8, own), colourCount);
    return withTableOf(flat.convertToFormat(QImage::Format_Indexed8, Qt::AvoidDither), colourCount);
}
