#pragma once

#include <optional>
#include <string>

// Qt aborts the process when the window system it is to use is not there. Tells, before any
// widget library is loaded, why a window cannot open: nullopt when the environment names a
// display (or a platform that needs none, such as QT_QPA_PLATFORM=offscreen).
std::optional<std::string> missingDisplay();
