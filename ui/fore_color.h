#pragma once

class QWidget;

// Colours as 24-bit numbers with red in the low byte (0 black, 128 dark red, 65280 green...).
constexpr int ColorBlack = 0;
constexpr int ColorDarkRed = 128;
constexpr int ColorGreen = 65280;
constexpr int ColorLightBlue = 16744576;
constexpr int ColorWhite = 16777215;

// A control's text colour, read back exactly as it was set.
int ForeColor(const QWidget* control);
void setForeColor(QWidget* control, int color);
// Boxes and lists: the field behind the text. Windows and frames: the ground under the children.
void setBackColor(QWidget* control, int color);
void setGroundColor(QWidget* control, int color);
