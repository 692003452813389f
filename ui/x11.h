#pragma once

#include <xcb/xcb.h>

class QWidget;

// The X connection of the xcb platform, or null under any other (offscreen, Wayland).
xcb_connection_t* x11Connection();

// The atom of that name; XCB_ATOM_NONE when the server does not answer.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name);

// The window's own X window; call it only with a connection.
xcb_window_t x11Window(QWidget* window);

// Asks the X server to send a held key's release once, when it is let go, rather than a release
// before each repeated press (XKB's detectable auto-repeat, for this program's connection only).
// Qt tells the repeated releases apart by the press queued right behind them, which a busy program
// may not have read yet. Does nothing off X11.
void releaseHeldKeysOnce();
