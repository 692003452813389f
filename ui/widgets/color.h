#pragma once

#include <QColor>

// Colours are kept as 24-bit values with red in the low byte (0x00BBGGRR); the top byte is ignored.
inline QColor colorFromRgb24(int value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}
