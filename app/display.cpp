#include "app/display.h"

#include <cstdlib>
#include <string_view>

namespace {

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Qt tries the platforms of a ";"-separated list in turn; arguments after a ":" are options.
bool platformCanStart(std::string_view platform) {
    platform = platform.substr(0, platform.find(':'));
    if (platform == "xcb")
        return isSet("DISPLAY");
    if (platform.starts_with("wayland"))
        return isSet("WAYLAND_DISPLAY");
    return !platform.empty();
}

} // namespace

std::optional<std::string> missingDisplay() {
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    if (!chosen || !*chosen) {
        if (isSet("DISPLAY") || isSet("WAYLAND_DISPLAY"))
            return std::nullopt;
    } else {
        std::string_view platforms(chosen);
        for (;;) {
            const auto end = platforms.find(';');
            if (platformCanStart(platforms.substr(0, end)))
                return std::nullopt;
            if (end == std::string_view::npos)
                break;
            platforms.remove_prefix(end + 1);
        }
    }
    return std::string("larvanto: no display found: the window needs an X11 or Wayland session "
                       "(set DISPLAY or WAYLAND_DISPLAY)");
}
