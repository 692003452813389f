#include "progress_bar.h"

#include "color.h"

#include <QPainter>

#include <algorithm>

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent), valuefont_(font()) {}

void ProgressBar::setMax(const QString& max) {
    max_ = max;
    update();
}

void ProgressBar::setBarcolor(int rgb24) {
    barcolor_ = rgb24;
    update();
}

void ProgressBar::setValuecolor(int rgb24) {
    valuecolor_ = rgb24;
    update();
}

void ProgressBar::setBackcolor(int rgb24) {
    backcolor_ = rgb24;
    update();
}

void ProgressBar::setValuefont(const QFont& font) {
    valuefont_ = font;
    update();
}

void ProgressBar::setValue(int value) {
    if (value == value_)
        return;
    value_ = value;
    update();
}

double ProgressBar::fraction() const {
    bool isNumber = false;
    const int full = max_.trimmed().toInt(&isNumber);
    if (!isNumber || full <= 0)
        return 0.0;
    return static_cast<double>(std::clamp(value_, 0, full)) / full;
}

// backcolor paints the trough, valuecolor the done part, barcolor the frame and the percentage.
void ProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect frame = rect();
    painter.fillRect(frame, colorFromRgb24(backcolor_));

    const QRect trough = frame.adjusted(1, 1, -1, -1);
    const double done = fraction();
    const int filled = static_cast<int>(trough.width() * done + 0.5);
    painter.fillRect(QRect(trough.topLeft(), QSize(filled, trough.height())),
                     colorFromRgb24(valuecolor_));

    const QColor ink = colorFromRgb24(barcolor_);
    painter.setPen(ink);
    painter.drawRect(frame.adjusted(0, 0, -1, -1));

    painter.setFont(valuefont_);
    painter.drawText(frame, Qt::AlignCenter,
                     QStringLiteral("%1%").arg(static_cast<int>(done * 100 + 0.5)));
}
