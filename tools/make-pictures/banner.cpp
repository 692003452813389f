#include "banner.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

namespace {

constexpr int width = 333;
constexpr int height = 155;
constexpr double textWidth = 301;
constexpr double baseline = 92;

// The lettering as an outline, scaled to the banner's width and centred on it, sitting on the
// baseline. Outlines rather than drawText: they come out the same whatever the font hinting.
QPainterPath lettering(QFont face) {
    face.setPixelSize(100);
    QPainterPath path;
    path.addText(0, 0, face, QStringLiteral("Larvanto"));
    const QRectF box = path.boundingRect();
    const double scale = textWidth / box.width();
    QTransform fit;
    fit.translate((width - textWidth) / 2, baseline);
    fit.scale(scale, scale);
    fit.translate(-box.left(), 0);
    return fit.map(path);
}

QLinearGradient bodyGradient(const QRectF& box) {
    QLinearGradient g(0, box.top(), 0, box.bottom());
    g.setColorAt(0.00, QColor(0xd8, 0xff, 0xb0));
    g.setColorAt(0.18, QColor(0x7c, 0xf2, 0x4a));
    g.setColorAt(0.48, QColor(0x2c, 0xc4, 0x1c));
    g.setColorAt(0.52, QColor(0x14, 0x9c, 0x12));
    g.setColorAt(0.85, QColor(0x0c, 0x78, 0x0e));
    g.setColorAt(1.00, QColor(0x3a, 0xbc, 0x2c));
    return g;
}

void drawGlow(QPainter& painter, const QRectF& box) {
    // Fades out to black well inside the edges, which meet the black window.
    QRadialGradient glow(box.center(), width * 0.47);
    glow.setColorAt(0.0, QColor(0x0c, 0x2e, 0x0a));
    glow.setColorAt(0.6, QColor(0x03, 0x0e, 0x03));
    glow.setColorAt(1.0, Qt::black);
    painter.save();
    painter.translate(box.center());
    painter.scale(1.0, 0.45);
    painter.translate(-box.center());
    painter.fillRect(QRectF(0, 0, width, height * 2.5).translated(0, -height * 0.7), glow);
    painter.restore();
}

void drawReflection(QPainter& painter, const QPainterPath& text, const QRectF& box) {
    QTransform mirror;
    mirror.translate(0, 2 * baseline + 3);
    mirror.scale(1, -1);
    const QPainterPath image = mirror.map(text);
    const double depth = (baseline - box.top()) * 0.55;
    QLinearGradient fade(0, baseline + 3, 0, baseline + 3 + depth);
    fade.setColorAt(0.0, QColor(0x2e, 0xb8, 0x22, 110));
    fade.setColorAt(1.0, QColor(0x2e, 0xb8, 0x22, 0));
    painter.fillPath(image, fade);
}

void drawGloss(QPainter& painter, const QPainterPath& text, const QRectF& box) {
    painter.save();
    painter.setClipPath(text);
    // The upper band ends in a gentle curve, like light on a rounded surface.
    QPainterPath band;
    const double cut = box.top() + box.height() * 0.50;
    band.moveTo(box.left() - 2, box.top() - 2);
    band.lineTo(box.right() + 2, box.top() - 2);
    band.lineTo(box.right() + 2, cut - box.height() * 0.10);
    band.quadTo(box.center().x(), cut + box.height() * 0.06, box.left() - 2,
                cut - box.height() * 0.10);
    band.closeSubpath();
    QLinearGradient light(0, box.top(), 0, cut);
    light.setColorAt(0.0, QColor(255, 255, 255, 170));
    light.setColorAt(1.0, QColor(255, 255, 255, 40));
    painter.fillPath(band, light);
    painter.restore();
}

} // namespace

QImage drawBanner(const QFont& face) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    const QPainterPath text = lettering(face);
    const QRectF box = text.boundingRect();

    drawGlow(painter, box);
    drawReflection(painter, text, box);

    painter.strokePath(
        text, QPen(QColor(0x03, 0x30, 0x05), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(text, bodyGradient(box));
    drawGloss(painter, text, box);
    painter.strokePath(text, QPen(QColor(0x06, 0x4a, 0x08, 200), 1.0));
    return image;
}
