#include "ico_file.h"

namespace {

void putU8(QByteArray& out, int value) {
    out.append(static_cast<char>(value & 0xFF));
}

void putU16(QByteArray& out, quint32 value) {
    putU8(out, static_cast<int>(value));
    putU8(out, static_cast<int>(value >> 8));
}

void putU32(QByteArray& out, quint32 value) {
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

int rowBytes(int width, int bitsPerPixel) {
    return (width * bitsPerPixel + 31) / 32 * 4;
}

int bitsPerPixelOf(const QImage& image) {
    if (image.format() != QImage::Format_Indexed8)
        return 0;
    switch (image.colorCount()) {
    case 16:
        return 4;
    case 256:
        return 8;
    default:
        return 0;
    }
}

bool fits(const IcoImage& image) {
    const QSize size = image.indexed.size();
    return bitsPerPixelOf(image.indexed) != 0 && size.width() >= 1 && size.width() <= 256 &&
           size.height() >= 1 && size.height() <= 256 &&
           image.mask.format() == QImage::Format_Mono && image.mask.size() == size;
}

// A BITMAPINFOHEADER, the colour table, the colour rows and the mask rows, both bottom-up.
QByteArray encodeBitmap(const IcoImage& image) {
    const QImage& pixels = image.indexed;
    const int width = pixels.width();
    const int height = pixels.height();
    const int bits = bitsPerPixelOf(pixels);
    const int colourRow = rowBytes(width, bits);
    const int maskRow = rowBytes(width, 1);

    QByteArray out;
    putU32(out, 40);
    putU32(out, static_cast<quint32>(width));
    putU32(out, static_cast<quint32>(2 * height)); // colour rows and mask rows together
    putU16(out, 1);
    putU16(out, static_cast<quint32>(bits));
    putU32(out, 0);
    putU32(out, static_cast<quint32>((colourRow + maskRow) * height));
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, 0);

    for (const QRgb colour : pixels.colorTable()) {
        putU8(out, qBlue(colour));
        putU8(out, qGreen(colour));
        putU8(out, qRed(colour));
        putU8(out, 0);
    }

    for (int y = height - 1; y >= 0; --y) {
        QByteArray row(colourRow, '\0');
        const uchar* source = pixels.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            if (bits == 8)
                row[x] = static_cast<char>(source[x]);
            else
                row[x / 2] = static_cast<char>(row[x / 2] | (source[x] & 0x0F) << (x % 2 ? 0 : 4));
        }
        out.append(row);
    }

    for (int y = height - 1; y >= 0; --y) {
        QByteArray row(maskRow, '\0');
        const uchar* source = image.mask.constScanLine(y);
        for (int x = 0; x < (width + 7) / 8; ++x)
            row[x] = static_cast<char>(source[x]);
        out.append(row);
    }
    return out;
}

} // namespace

QImage transparencyMask(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QImage mask(argb.size(), QImage::Format_Mono);
    mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mask.fill(0);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) < 128)
                mask.setPixel(x, y, 1);
        }
    }
    return mask;
}

QByteArray encodeIco(const QList<IcoImage>& images) {
    for (const IcoImage& image : images) {
        if (!fits(image))
            return {};
    }

    QList<QByteArray> bitmaps;
    for (const IcoImage& image : images)
        bitmaps.append(encodeBitmap(image));

    QByteArray out;
    putU16(out, 0);
    putU16(out, 1); // an icon, not a cursor
    putU16(out, static_cast<quint32>(images.size()));

    auto offset = static_cast<quint32>(6 + 16 * images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        const QImage& pixels = images[i].indexed;
        const int bits = bitsPerPixelOf(pixels);
        putU8(out, pixels.width() % 256); // 0 stands for 256
        putU8(out, pixels.height() % 256);
        putU8(out, bits == 4 ? 16 : 0); // 0 stands for 256 colours or more
        putU8(out, 0);
        putU16(out, 1);
        putU16(out, static_cast<quint32>(bits));
        putU32(out, static_cast<quint32>(bitmaps[i].size()));
        putU32(out, offset);
        offset += static_cast<quint32>(bitmaps[i].size());
    }
    for (const QByteArray& bitmap : bitmaps)
        out.append(bitmap);
    return out;
}
