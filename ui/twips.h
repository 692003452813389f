#pragma once

#include <QRect>

// Window geometry is given in twips; at 96 dots per inch a pixel is 15 twips.
constexpr int TwipsPerPixel = 15;

constexpr int px(int twips) {
    return twips / TwipsPerPixel;
}

constexpr QRect twipsRect(int left, int top, int width, int height) {
    return QRect(px(left), px(top), px(width), px(height));
}
