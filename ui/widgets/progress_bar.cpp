#include "progress_bar.h"

#include "color.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

// What assistive technology reads: a progress bar with its value between 0 and max.
class ProgressBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ProgressBarAccessible(ProgressBar* bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text which) const override {
        if (which == QAccessible::Value)
            return QString::number(bar()->shownValue());
        return QAccessibleWidget::text(which);
    }

    QVariant currentValue() const override { return bar()->shownValue(); }
    // Only the program moves the bar.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return bar()->fullValue(); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    ProgressBar* bar() const { return static_cast<ProgressBar*>(widget()); }
};

QAccessibleInterface* progressBarAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(ProgressBar::staticMetaObject.className()))
        return new ProgressBarAccessible(static_cast<ProgressBar*>(object));
    return nullptr;
}

} // namespace

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent), valuefont_(font()) {
    static const bool accessible = (QAccessible::installFactory(progressBarAccessible), true);
    (void)accessible;
    // Every pixel is painted here: nothing behind the bar needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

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
    const int before = value_;
    value_ = value;
    // A tick of the loading bar changes a sliver of the fill and the percentage: repaint only
    // those, not the whole bar and what lies behind it.
    update(changedBetween(before, value_));
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, shownValue());
        QAccessible::updateAccessibility(&changed);
    }
}

int ProgressBar::fullValue() const {
    bool isNumber = false;
    const int full = max_.trimmed().toInt(&isNumber);
    return isNumber && full > 0 ? full : 0;
}

int ProgressBar::shownValue() const {
    return std::clamp(value_, 0, fullValue());
}

double ProgressBar::fraction() const {
    const int full = fullValue();
    return full == 0 ? 0.0 : static_cast<double>(shownValue()) / full;
}

QRect ProgressBar::trough() const {
    return rect().adjusted(1, 1, -1, -1);
}

int ProgressBar::filledWidth(int value) const {
    const int full = fullValue();
    const double done = full == 0 ? 0.0 : static_cast<double>(std::clamp(value, 0, full)) / full;
    return static_cast<int>(trough().width() * done + 0.5);
}

QRect ProgressBar::percentageRect() const {
    // Wide enough for the widest text, "100%", centred as the text is.
    const QFontMetrics metrics(valuefont_);
    const QSize size(metrics.horizontalAdvance(QStringLiteral("100%")) + 4, metrics.height() + 2);
    QRect area(QPoint(), size);
    area.moveCenter(rect().center());
    return area;
}

QRegion ProgressBar::changedBetween(int from, int to) const {
    const QRect inside = trough();
    const int before = filledWidth(from);
    const int after = filledWidth(to);
    const int narrow = std::min(before, after);
    const int wide = std::max(before, after);
    QRegion changed = percentageRect();
    if (wide > narrow)
        changed += QRect(inside.left() + narrow, inside.top(), wide - narrow, inside.height());
    return changed;
}

// backcolor paints the trough, valuecolor the done part, barcolor the frame and the percentage.
void ProgressBar::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect frame = rect();
    const QRect inside = trough();
    const int filled = filledWidth(value_);
    const QRect done(inside.topLeft(), QSize(filled, inside.height()));
    const QRect left(inside.left() + filled, inside.top(), inside.width() - filled,
                     inside.height());
    painter.fillRect(done, colorFromRgb24(valuecolor_));
    painter.fillRect(left, colorFromRgb24(backcolor_));

    const QColor ink = colorFromRgb24(barcolor_);
    if (!inside.contains(event->rect())) {
        painter.fillRect(QRect(frame.left(), frame.top(), frame.width(), 1), ink);
        painter.fillRect(QRect(frame.left(), frame.bottom(), frame.width(), 1), ink);
        painter.fillRect(QRect(frame.left(), frame.top(), 1, frame.height()), ink);
        painter.fillRect(QRect(frame.right(), frame.top(), 1, frame.height()), ink);
    }
    if (event->rect().intersects(percentageRect())) {
        painter.setPen(ink);
        painter.setFont(valuefont_);
        painter.drawText(frame, Qt::AlignCenter,
                         QStringLiteral("%1%").arg(static_cast<int>(fraction() * 100 + 0.5)));
    }
}
