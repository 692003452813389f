#include "ui/screen_fit.h"

namespace {

int placeOnAxis(int start, int room, int length) {
    return length <= room ? start + (room - length) / 2 : start;
}

} // namespace

QPoint placeFrame(const QRect& area, const QSize& frame) {
    return QPoint(placeOnAxis(area.x(), area.width(), frame.width()),
                  placeOnAxis(area.y(), area.height(), frame.height()));
}
