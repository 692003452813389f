#include "progress_bar.h"

#include "accessible.h"
#include "color.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

// A screen shows some 60 pictures a second: a bar that moves every millisecond is repainted at
// that rate, with everything that changed meanwhile, and no faster.
constexpr int FrameInterval = 16;

// What assistive technology reads: a progress bar with its value between 0 and max.
class ProgressBarAccessible
    : public AccessibleWidgetWith<QAccessibleValueInterface, QAccessible::ValueInterface> {
public:
    explicit ProgressBarAccessible(ProgressBar* bar)
        : AccessibleWidgetWith(bar, QAccessible::ProgressBar) {}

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

} // namespace

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent), valuefont_(font()) {
    useAccessible<ProgressBar, ProgressBarAccessible>();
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
    percentageRect_ = QRect();
    percentageTexts_.clear();
    update();
}

void ProgressBar::resizeEvent(QResizeEvent* event) {
    percentageRect_ = QRect();
    QWidget::resizeEvent(event);
}

void ProgressBar::setValue(int value) {
    if (value == value_)
        return;
    value_ = value;
    scheduleRepaint();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, shownValue());
        QAccessible::updateAccessibility(&changed);
    }
}

void ProgressBar::scheduleRepaint() {
    if (repaintDue_.isActive())
        return;
    const qint64 since = sinceRepaint_.isValid() ? sinceRepaint_.elapsed() : FrameInterval;
    if (since >= FrameInterval)
        repaintChange();
    else
        repaintDue_.start(int(FrameInterval - since), this);
}

void ProgressBar::repaintChange() {
    repaintDue_.stop();
    // A tick of the loading bar changes a sliver of the fill and the percentage: repaint only
    // those, not the whole bar and what lies behind it.
    update(changedBetween(requestedValue_, value_));
    requestedValue_ = value_;
    sinceRepaint_.start();
}

void ProgressBar::timerEvent(QTimerEvent* event) {
    if (event->timerId() == repaintDue_.timerId())
        repaintChange();
    else
        QWidget::timerEvent(event);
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
    if (percentageRect_.isNull()) {
        const QFontMetrics metrics(valuefont_);
        const QSize size(metrics.horizontalAdvance(QStringLiteral("100%")) + 4,
                         metrics.height() + 2);
        percentageRect_ = QRect(QPoint(), size);
        percentageRect_.moveCenter(rect().center());
    }
    return percentageRect_;
}

const QStaticText& ProgressBar::percentageText(int percent) {
    auto found = percentageTexts_.find(percent);
    if (found == percentageTexts_.end()) {
        QStaticText text(QStringLiteral("%1%").arg(percent));
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), valuefont_);
        found = percentageTexts_.insert(percent, text);
    }
    return *found;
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
        // Centred in the bar as drawText would centre it.
        const QStaticText& text = percentageText(static_cast<int>(fraction() * 100 + 0.5));
        const QSizeF size = text.size();
        const QPointF at(frame.x() + (frame.width() - size.width()) / 2,
                         frame.y() + (frame.height() - size.height()) / 2);
        painter.setPen(ink);
        painter.setFont(valuefont_);
        painter.drawStaticText(at, text);
    }
}
