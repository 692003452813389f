#include "app/display.h"

#include "core/printable.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string_view>

namespace {

constexpr const char* NoSession =
    "the window needs an X11 or Wayland session (set DISPLAY or WAYLAND_DISPLAY)";

const char* valueOf(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// Why xcb cannot start, or empty.
std::string whyNotX(const XServerProbe& answers) {
    const char* display = valueOf("DISPLAY");
    if (!display)
        return NoSession;
    if (!answers(display))
        return "no X server answers at DISPLAY=" + printable(display) +
               ", or it refuses this user (the window needs an X11 or Wayland session)";
    return {};
}

// Qt tries the platforms of a ";"-separated list in turn; arguments after a ":" are options.
bool platformCanStart(std::string_view platform, const XServerProbe& answers) {
    platform = platform.substr(0, platform.find(':'));
    if (platform == "xcb")
        return whyNotX(answers).empty();
    if (platform.starts_with("wayland"))
        return valueOf("WAYLAND_DISPLAY") != nullptr;
    return !platform.empty();
}

// A connection that answered, kept open for the life of the process: an X server left without
// clients resets itself, and the window's own connection, made a moment later, would wait the
// 20-30 ms of that reset (Xvfb without -noreset, as the tests and a headless session run it).
// Closed when the process ends, so that nothing of it is left to a leak check.
struct KeptConnection {
    KeptConnection() = default;
    KeptConnection(const KeptConnection&) = delete;
    KeptConnection& operator=(const KeptConnection&) = delete;

    void* library = nullptr;
    void* connection = nullptr;
    void (*disconnect)(void*) = nullptr;

    ~KeptConnection() {
        if (connection)
            disconnect(connection);
        if (library)
            dlclose(library);
    }
};

KeptConnection kept;

} // namespace

bool xServerAnswers(const std::string& display) {
    void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!xcb)
        return true;
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    const auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
    bool answered = true;
    if (connect && hasError && disconnect) {
        void* connection = connect(display.c_str(), nullptr);
        answered = connection && hasError(connection) == 0;
        if (answered && !kept.connection) {
            kept.library = xcb;
            kept.connection = connection;
            kept.disconnect = disconnect;
            return true;
        }
        // xcb_connect hands back an error object, never null, that xcb_disconnect frees too.
        if (connection)
            disconnect(connection);
    }
    dlclose(xcb);
    return answered;
}

std::optional<std::string> missingDisplay(const XServerProbe& answers) {
    const char* chosen = valueOf("QT_QPA_PLATFORM");
    std::string why;
    if (!chosen) {
        if (valueOf("WAYLAND_DISPLAY"))
            return std::nullopt;
        why = whyNotX(answers);
        if (why.empty())
            return std::nullopt;
    } else {
        std::string_view platforms(chosen);
        for (;;) {
            const auto end = platforms.find(';');
            if (platformCanStart(platforms.substr(0, end), answers))
                return std::nullopt;
            if (end == std::string_view::npos)
                break;
            platforms.remove_prefix(end + 1);
        }
        why = whyNotX(answers);
        if (why.empty())
            why = NoSession;
    }
    return "larvanto: no display found: " + why;
}
