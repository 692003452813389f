#pragma once

#include <functional>
#include <optional>
#include <string>

// Whether the X server that display names (as DISPLAY does) takes a connection from this user.
using XServerProbe = std::function<bool(const std::string& display)>;

// Connects and disconnects through libxcb, loaded only for the probe; true where libxcb cannot
// be loaded, so that Qt tells what is wrong.
bool xServerAnswers(const std::string& display);

// Qt aborts the process when the window system it is to use is not there. Tells, before any
// widget library is loaded, why a window cannot open: nullopt when the environment names a
// display whose X server answers the probe (or a Wayland display, or a platform that needs none,
// such as QT_QPA_PLATFORM=offscreen).
std::optional<std::string> missingDisplay(const XServerProbe& answers = xServerAnswers);
