#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window's frame (title bar and borders included) goes in the screen's available area:
// centred, on each axis where it fits; where it does not, at the area's start on that axis, so
// that the title bar and the left edge stay on screen.
QPoint placeFrame(const QRect& area, const QSize& frame);
