#include "chip_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <optional>

namespace {

struct ChipGeometry {
    int bodyInset; // the body spans [bodyInset, size - bodyInset)
    int pinMargin; // gap between the canvas edge and the pin tips
    int pinWidth;
    int pinPitch;
    int pinCount; // per side
};

std::optional<ChipGeometry> geometryFor(int size) {
    if (size == 16)
        return ChipGeometry{2, 0, 1, 3, 4};
    if (size == 48)
        return ChipGeometry{6, 1, 2, 4, 8};
    if (size >= 32 && size % 32 == 0) {
        const int k = size / 32;
        return ChipGeometry{4 * k, k, 2 * k, 4 * k, 6};
    }
    return std::nullopt;
}

const QColor vgaBlack(0, 0, 0);
const QColor vgaGrey(128, 128, 128);
const QColor vgaSilver(192, 192, 192);

// Pins run across their gradient: lit on the left or top edge, shaded on the other.
QBrush pinBrush(const QRect& pin, bool vertical, ChipStyle style) {
    if (style == ChipStyle::Vga)
        return vgaSilver;
    if (pin.width() == 1 || pin.height() == 1)
        return QColor(0xc8, 0xc8, 0xc8);
    QLinearGradient shine = vertical ? QLinearGradient(pin.left(), 0, pin.right() + 1, 0)
                                     : QLinearGradient(0, pin.top(), 0, pin.bottom() + 1);
    shine.setColorAt(0.0, QColor(0xf2, 0xf2, 0xf2));
    shine.setColorAt(1.0, QColor(0x8c, 0x8c, 0x8c));
    return shine;
}

void drawPins(QPainter& painter, int size, const ChipGeometry& g, ChipStyle style) {
    const int span = (g.pinCount - 1) * g.pinPitch + g.pinWidth;
    const int first = (size - span) / 2;
    const int length = g.bodyInset - g.pinMargin;
    for (int i = 0; i < g.pinCount; ++i) {
        const int along = first + i * g.pinPitch;
        for (const QRect& pin : {QRect(along, g.pinMargin, g.pinWidth, length),
                                 QRect(along, size - g.bodyInset, g.pinWidth, length)}) {
            painter.fillRect(pin, pinBrush(pin, true, style));
            if (style == ChipStyle::Vga && g.pinWidth > 1)
                painter.fillRect(pin.right(), pin.top(), 1, pin.height(), vgaGrey);
        }
        for (const QRect& pin : {QRect(g.pinMargin, along, length, g.pinWidth),
                                 QRect(size - g.bodyInset, along, length, g.pinWidth)}) {
            painter.fillRect(pin, pinBrush(pin, false, style));
            if (style == ChipStyle::Vga && g.pinWidth > 1)
                painter.fillRect(pin.left(), pin.bottom(), pin.width(), 1, vgaGrey);
        }
    }
}

struct BodyColours {
    QBrush fill;
    QColor rimTop, rimLeft, rimShade;
};

BodyColours bodyColours(const QRect& body, ChipStyle style) {
    if (style == ChipStyle::Vga)
        return {vgaBlack, vgaGrey, vgaGrey, vgaBlack};
    QLinearGradient fill(0, body.top(), 0, body.bottom() + 1);
    fill.setColorAt(0.0, QColor(0x3e, 0x41, 0x45));
    fill.setColorAt(1.0, QColor(0x17, 0x18, 0x1a));
    return {fill, QColor(0x6c, 0x70, 0x76), QColor(0x5c, 0x60, 0x66), QColor(0x0b, 0x0b, 0x0c)};
}

void drawSheen(QPainter& painter, const QRect& inside) {
    painter.save();
    painter.setClipRect(inside);
    QPainterPath sheen;
    sheen.moveTo(inside.topLeft());
    sheen.lineTo(inside.left() + inside.width() * 0.8, inside.top());
    sheen.lineTo(inside.left(), inside.top() + inside.height() * 0.8);
    sheen.closeSubpath();
    QLinearGradient fade(inside.topLeft(),
                         inside.topLeft() + QPointF(inside.width() * 0.4, inside.height() * 0.4));
    fade.setColorAt(0.0, QColor(255, 255, 255, 52));
    fade.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.fillPath(sheen, fade);
    painter.restore();
}

// The pin-one mark: a small dimple near the top left corner.
void drawDimple(QPainter& painter, const QRect& body, int size, ChipStyle style) {
    const double unit = size / 32.0;
    const QPointF centre(body.left() + 4.5 * unit, body.top() + 4.5 * unit);
    const double radius = 1.8 * unit;
    painter.setPen(Qt::NoPen);
    if (style == ChipStyle::Vga) {
        painter.setBrush(vgaGrey);
        painter.drawEllipse(centre, radius, radius);
        return;
    }
    QRadialGradient hollow(centre + QPointF(0.6 * unit, 0.6 * unit), radius * 1.4);
    hollow.setColorAt(0.0, QColor(0x55, 0x58, 0x5e));
    hollow.setColorAt(1.0, QColor(0x0d, 0x0d, 0x0f));
    painter.setBrush(hollow);
    painter.drawEllipse(centre, radius, radius);
}

void drawBody(QPainter& painter, int size, const ChipGeometry& g, ChipStyle style) {
    const QRect body(g.bodyInset, g.bodyInset, size - 2 * g.bodyInset, size - 2 * g.bodyInset);
    const BodyColours colours = bodyColours(body, style);
    painter.fillRect(body, colours.fill);

    // A light rim on the top and left edges, a dark one on the others: the body looks raised.
    const int rim = qMax(1, size / 48);
    painter.fillRect(body.left(), body.top(), body.width(), rim, colours.rimTop);
    painter.fillRect(body.left(), body.top(), rim, body.height(), colours.rimLeft);
    painter.fillRect(body.left(), body.bottom() + 1 - rim, body.width(), rim, colours.rimShade);
    painter.fillRect(body.right() + 1 - rim, body.top(), rim, body.height(), colours.rimShade);

    if (size < 32)
        return;
    if (style == ChipStyle::Shaded)
        drawSheen(painter, body.adjusted(rim, rim, -rim, -rim));
    drawDimple(painter, body, size, style);
}

} // namespace

QImage drawChipIcon(int size, ChipStyle style) {
    const std::optional<ChipGeometry> geometry = geometryFor(size);
    if (!geometry)
        return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Flat icons get no antialiasing: edge blends would fall between the palette's colours.
    painter.setRenderHint(QPainter::Antialiasing, style == ChipStyle::Shaded);
    drawPins(painter, size, *geometry, style);
    drawBody(painter, size, *geometry, style);
    return image;
}
