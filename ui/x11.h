#pragma once

#include <xcb/xcb.h>

class QWidget;

// The X connection of the xcb platform, or null under any other (offscreen, Wayland).
xcb_connection_t* x11Connection();

// The atom of that name; XCB_ATOM_NONE when the server does not answer.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name);

// The window's own X window; call it only with a connection.
xcb_window_t x11Window(QWidget* window);
