#pragma once

#include <QImage>
#include <QList>
#include <QRgb>

// The sixteen colours of the classic VGA palette that 16-colour icons are drawn in.
QList<QRgb> vgaPalette();

// The image in 16 colours (the VGA palette, nearest colour, no dithering: dots look bad on icons)
// or in 256 (its own colours when it has no more, else Qt's reduction). Transparent pixels become
// black: the icon's mask hides them.
QImage toIndexed(const QImage& image, int colourCount);
