#include "ui/text_box.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>

namespace {

// QLineEdit's cursor rectangle reaches 5 pixels left of the caret it draws.
constexpr int CaretOffsetInCursorRect = 5;

} // namespace

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] {
        if (ownsCaret())
            restartCaret();
    });
}

void TextBox::setText(const QString& text) {
    QLineEdit::setText(text);
    setCursorPosition(0);
    scrollHome();
}

void TextBox::setSelection(int start, int length) {
    // A selection with its caret at the start: the same characters, and the start in view.
    if (length > 0)
        QLineEdit::setSelection(start + length, -length);
    else
        QLineEdit::setSelection(start, length);
}

void TextBox::scrollHome() {
    // QLineEdit scrolls only while it paints, and only as far as keeps the caret in view: after the
    // user scrolled a long text, a caret brought back near the start could still leave its first
    // characters hidden. One paint with the caret at the start, into a scratch pixel, puts the
    // view back at the start.
    if (!m_mayBeScrolled)
        return;
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    render(&scratch, QPoint(), QRegion(0, 0, 1, 1), RenderFlags());
}

QRect TextBox::textArea() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()
        ->subElementRect(QStyle::SE_LineEditContents, &option, this)
        .marginsRemoved(textMargins());
}

bool TextBox::textFits() const {
    // A little short of the area, for QLineEdit's own margins.
    return fontMetrics().horizontalAdvance(text()) + 8 < textArea().width();
}

bool TextBox::event(QEvent* event) {
    if (event->type() == QEvent::ReadOnlyChange) {
        if (ownsCaret())
            restartCaret();
        else
            stopCaret();
    }
    return QLineEdit::event(event);
}

void TextBox::paintEvent(QPaintEvent* event) {
    // A blink repaints the caret's column alone, twice a second for as long as the box has the
    // focus: the column as it is without the caret comes from a copy, not from the box's painting.
    const bool blinkOnly = !m_capturing && ownsCaret() && !m_underCaret.isNull() &&
                           m_caretColumn.contains(event->rect());
    if (blinkOnly) {
        QPainter painter(this);
        if (m_caretOn) {
            painter.setClipRect(m_caretColumn);
            painter.fillRect(m_caret, palette().text());
        } else {
            painter.drawImage(m_caretColumn.topLeft(), m_underCaret);
        }
        return;
    }
    QLineEdit::paintEvent(event);
    if (m_capturing)
        return;
    m_mayBeScrolled = cursorPosition() != 0 && !textFits();
    // Whatever was painted may lie under the caret.
    m_underCaret = QImage();
    if (!ownsCaret())
        return;
    m_caret = caretRect();
    // The pixels the fill covers: those whose centres lie inside it.
    const int top = qRound(m_caret.top());
    const int left = qRound(m_caret.left());
    m_caretColumn = QRect(left, top, qRound(m_caret.right()) - left, qRound(m_caret.bottom()) - top)
                        .intersected(textArea());
    if (!m_caretOn)
        return;
    QPainter painter(this);
    painter.setClipRect(textArea());
    painter.fillRect(m_caret, palette().text());
}

void TextBox::captureUnderCaret() {
    // Rendered outside any paint (Qt refuses a render from inside one), with the caret left out;
    // inside the text area the box's own ground covers every pixel.
    if (m_caretColumn.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    QImage image(m_caretColumn.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    m_capturing = true;
    render(&image, QPoint(), QRegion(m_caretColumn), RenderFlags(DrawWindowBackground));
    m_capturing = false;
    m_underCaret = image;
}

void TextBox::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (ownsCaret())
        restartCaret();
}

void TextBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    stopCaret();
}

void TextBox::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_blink.timerId()) {
        QLineEdit::timerEvent(event);
        return;
    }
    if (m_underCaret.isNull())
        captureUnderCaret();
    m_caretOn = !m_caretOn;
    update(m_caretColumn);
}

bool TextBox::ownsCaret() const {
    // An editable box draws its own caret.
    return isReadOnly() && hasFocus();
}

void TextBox::restartCaret() {
    // Shown at once after every move, then blinking at the platform's rate (never, at rate 0).
    m_caretOn = true;
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (flashTime >= 2)
        m_blink.start(flashTime / 2, this);
    else
        m_blink.stop();
    // QLineEdit repaints itself whenever the caret moves, the box gains the focus or is locked.
}

void TextBox::stopCaret() {
    m_blink.stop();
    if (!m_caretOn)
        return;
    m_caretOn = false;
    update(m_caretColumn);
}

QRectF TextBox::caretRect() const {
    // Where and how tall QLineEdit draws its caret: from the top of the line, the font's ascent
    // plus descent, unrounded, as the text layout fills it.
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int width = style()->pixelMetric(QStyle::PM_TextCursorWidth, &option, this);
    const QRect around = cursorRect();
    const QFontMetricsF metrics(font());
    return QRectF(around.x() + CaretOffsetInCursorRect, around.y(), width,
                  metrics.ascent() + metrics.descent());
}
