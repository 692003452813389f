#include "ui/fonts.h"

namespace {

QFont face(const QString& family, int pixelSize, QFont::Weight weight) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setStyleHint(family.contains(QLatin1String("Mono")) ? QFont::TypeWriter
                                                             : QFont::SansSerif);
    // Latin text needs no shaping; skipping it halves the cost of every text a box is given.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

} // namespace

QFont windowFont() {
    return face(QStringLiteral("DejaVu Sans"), 11, QFont::Normal);
}

QFont boxFont() {
    return face(QStringLiteral("DejaVu Sans"), 13, QFont::Normal);
}

QFont buttonFont() {
    return face(QStringLiteral("DejaVu Sans"), 11, QFont::Bold);
}

QFont labelFont() {
    return face(QStringLiteral("DejaVu Sans Mono"), 10, QFont::Bold);
}
