#pragma once

#include <QFont>

// The window's four fonts. The classic faces are not on Linux; DejaVu Sans and DejaVu Sans Mono
// stand in, at pixel sizes that match the point sizes at 96 dots per inch, since the geometry
// is in pixels too.
QFont windowFont(); // 8.25 pt regular
QFont boxFont();    // 9.75 pt regular
QFont buttonFont(); // 8.25 pt bold
QFont labelFont();  // 9 pt bold, fixed pitch: 10 px DejaVu Sans Mono keeps the 6 px cell
