#include "caption_frame.h"

#include <QPainter>
#include <qdrawutil.h>

namespace {

// The caption starts this far in from the left edge, with a gap in the line on either side.
constexpr int CaptionIndent = 6;
constexpr int CaptionGap = 2;

} // namespace

CaptionFrame::CaptionFrame(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

int CaptionFrame::topLineY() const {
    return fontMetrics().height() / 2;
}

QRect CaptionFrame::captionRect() const {
    const QFontMetrics metrics = fontMetrics();
    return QRect(CaptionIndent, 0, metrics.horizontalAdvance(title()) + 2 * CaptionGap,
                 metrics.height());
}

void CaptionFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int line = topLineY();
    qDrawShadeRect(&painter, QRect(0, line, width(), height() - line), palette(), true, 1, 0);
    if (title().isEmpty())
        return;
    const QRect caption = captionRect();
    painter.fillRect(caption, palette().window());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(caption, Qt::AlignCenter, title());
}
