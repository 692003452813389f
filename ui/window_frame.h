#pragma once

#include <QMargins>

#include <optional>

class QWidget;

// The frame the window manager will put around the window, asked before the window is mapped
// (_NET_REQUEST_FRAME_EXTENTS), in device pixels: left, top, right, bottom. Nothing when there is
// no X11, the window manager does not offer it or does not answer within a short wait. Call it
// after the native window exists and before it is first shown.
std::optional<QMargins> frameExtentsBeforeMapping(QWidget* window);
