#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// One image of a Windows icon file.
struct IcoImage {
    QImage indexed; // Format_Indexed8 with a colour table of 16 entries (4 bpp) or 256 (8 bpp)
    QImage mask;    // Format_Mono of the same size, bit 1 where the pixel is transparent
};

// Bit 1 where the pixel's alpha is below one half.
QImage transparencyMask(const QImage& image);

// The bytes of an ICO file holding the images in the given order. Qt's own ICO writer only writes
// a single 32 bpp image, so low-colour icons are encoded here. Returns an empty array when an
// image does not fit the format (not indexed, wrong table size, larger than 256, mask mismatch).
QByteArray encodeIco(const QList<IcoImage>& images);
