#pragma once

#include <QImage>

enum class ChipStyle {
    Shaded, // gradients and a sheen, for true colour and 256 colours
    Vga,    // flat, in colours of the 16-colour VGA palette only
};

// The program's icon, a microchip, on a transparent ground. The geometry is laid on whole pixels
// for each size so that the small icons stay crisp. Sizes: 16, 48, and multiples of 32; any other
// size gives a null image.
QImage drawChipIcon(int size, ChipStyle style = ChipStyle::Shaded);
