#pragma once

#include <functional>
#include <optional>
#include <string>
#include <thread>

// Whether the X server that display names (as DISPLAY does) takes a connection from this user.
using XServerProbe = std::function<bool(const std::string& display)>;

// Connects and disconnects through libxcb, loaded only for the probe; true where libxcb cannot
// be loaded, so that Qt tells what is wrong.
bool xServerAnswers(const std::string& display);

// xServerAnswers for display, started on a thread of its own, so that the server's answer is
// waited for while the window module loads: an X server that has just reset itself, its last
// client gone, takes 20-30 ms to answer. answers() waits for it; another display is probed then.
class XServerProbeUnderway {
public:
    explicit XServerProbeUnderway(std::string display);
    XServerProbeUnderway(const XServerProbeUnderway&) = delete;
    XServerProbeUnderway& operator=(const XServerProbeUnderway&) = delete;
    ~XServerProbeUnderway();

    bool answers(const std::string& display);

private:
    std::string display_;
    bool answered_ = false;
    std::thread probe_;
};

// Qt aborts the process when the window system it is to use is not there. Tells, before Qt
// starts, why a window cannot open: nullopt when the environment names a
// display whose X server answers the probe (or a Wayland display, or a platform that needs none,
// such as QT_QPA_PLATFORM=offscreen).
std::optional<std::string> missingDisplay(const XServerProbe& answers = xServerAnswers);
