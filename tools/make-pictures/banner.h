#pragma once

#include <QFont>
#include <QImage>

// The banner above the window's rows: glossy green "Larvanto" on black, 333 x 155 pixels, the
// size of the picture control that shows it.
QImage drawBanner(const QFont& face);
