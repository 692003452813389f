#include "ui/x11.h"

#include <QGuiApplication>
#include <QWidget>

#include <X11/XKBlib.h>

#include <cstdlib>
#include <cstring>

xcb_connection_t* x11Connection() {
    // Only the xcb platform has an X connection; under offscreen asking for one crashes.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    const auto cookie = xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

xcb_window_t x11Window(QWidget* window) {
    return static_cast<xcb_window_t>(window->winId());
}

void releaseHeldKeysOnce() {
    if (!x11Connection())
        return;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (Display* display = x11->display())
        XkbSetDetectableAutoRepeat(display, True, nullptr);
}
