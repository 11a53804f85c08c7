#pragma once
// Title bars and placement of top-level windows. Under a manager a top-level window is its
// managed client (the frame around it is the manager's own), the caption is the manager's to
// draw, and the client can only hint at its look: the toolkits' theme variant.
#include <X11/Xlib.h>

#include "platform/types.hpp"
#include "x11/connection.hpp"
#include "x11/monitors.hpp"

namespace platform::x11 {

// The top-level window holding w: the nearest one the manager took in (it has WM_STATE), else
// the root's child above w. 0 for the root and for a stale window.
Window top_level_of(connection& c, Window w);
// The window holding w; the root for a top-level one.
Window parent_of(connection& c, Window w);
// The top-level window of w, then its owners (WM_TRANSIENT_FOR) up to one that has none.
Window root_owner_of(connection& c, Window w);

// Asks for a dark or a light caption ("_GTK_THEME_VARIANT", read by the managers that draw
// themed frames; others keep theirs). False for a stale window.
bool set_theme_variant(connection& c, Window w, bool dark);

// SetWindowPos: x, y, cx, cy are the outer rectangle in desktop coordinates, the manager's
// frame included; insert_after is HWND_TOP, HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST or the
// window to go behind. A manager carries it out on its own time, so it may not show yet when
// this returns. False for a stale window or a request the server refused.
bool place_window(connection& c, Window w, HWND insert_after, int x, int y, int cx, int cy, UINT flags,
                  origin desktop);

}  // namespace platform::x11
