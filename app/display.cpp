#include "app/display.h"

#include "core/printable.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string_view>
#include <system_error>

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

// libxcb's calls that the probe needs, or nothing where it cannot be loaded.
struct Xcb {
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    void* library = nullptr;
    Connect connect = nullptr;
    HasError hasError = nullptr;
    Disconnect disconnect = nullptr;
};

std::optional<Xcb> loadXcb() {
    void* library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return std::nullopt;
    Xcb xcb{library, reinterpret_cast<Xcb::Connect>(dlsym(library, "xcb_connect")),
            reinterpret_cast<Xcb::HasError>(dlsym(library, "xcb_connection_has_error")),
            reinterpret_cast<Xcb::Disconnect>(dlsym(library, "xcb_disconnect"))};
    if (xcb.connect && xcb.hasError && xcb.disconnect)
        return xcb;
    dlclose(library);
    return std::nullopt;
}

// Connects through xcb, keeping the first connection that answered; lets go of the library
// unless that connection holds it.
bool answersThrough(const Xcb& xcb, const std::string& display) {
    void* connection = xcb.connect(display.c_str(), nullptr);
    const bool answered = connection && xcb.hasError(connection) == 0;
    if (answered && !kept.connection) {
        kept.library = xcb.library;
        kept.connection = connection;
        kept.disconnect = xcb.disconnect;
        return true;
    }
    // xcb_connect hands back an error object, never null, that xcb_disconnect frees too.
    if (connection)
        xcb.disconnect(connection);
    dlclose(xcb.library);
    return answered;
}

} // namespace

bool xServerAnswers(const std::string& display) {
    const auto xcb = loadXcb();
    return xcb ? answersThrough(*xcb, display) : true;
}

XServerProbeUnderway::XServerProbeUnderway(std::string display) : display_(std::move(display)) {
    // Loaded on this thread: a load on the probe's would wait for the loader's lock while this
    // thread loads the window module.
    const auto xcb = loadXcb();
    if (!xcb) {
        answered_ = true;
        return;
    }
    try {
        probe_ = std::thread([this, xcb = *xcb] { answered_ = answersThrough(xcb, display_); });
    } catch (const std::system_error&) {
        answered_ = answersThrough(*xcb, display_);
    }
}

XServerProbeUnderway::~XServerProbeUnderway() {
    if (probe_.joinable())
        probe_.join();
}

bool XServerProbeUnderway::answers(const std::string& display) {
    if (probe_.joinable())
        probe_.join();
    if (display == display_)
        return answered_;
    return xServerAnswers(display);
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
