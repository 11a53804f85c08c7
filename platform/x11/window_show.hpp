#pragma once
// ShowWindow and the extended styles on X. A style bit becomes what the manager and the server
// know instead: topmost is _NET_WM_STATE_ABOVE, click-through an empty input shape, a tool
// window skips the taskbar and the pager (unless it is also an app window), no-activate is
// WM_HINTS input false. The style as last set is kept on the window, for the bits X has no
// word for; the others are read back from the window itself.
#include <X11/Xlib.h>

#include "platform/types.hpp"
#include "x11/connection.hpp"

namespace platform::x11 {

// Acts on the top-level window holding w; true when it was visible before.
bool show_window(connection& c, Window w, int command);
// 0 for a stale window.
LONG ex_style(connection& c, Window w);
// The previous style, or 0 when the window is stale or the server refused.
LONG set_ex_style(connection& c, Window w, LONG style);
// A manager shapes its frame from the input-shape changes it is told of once it manages a
// window, not from the shape it finds then: a click-through window shown before the manager
// took it would stand in a frame that catches the pointer. Once the manager shows the window
// (a short, bounded wait), its empty input shape is set again; other windows are left as they are.
void shape_input_once_shown(connection& c, Window w);
// The top-level window holding w is in its manager's iconic state.
bool window_iconic(connection& c, Window w);

}  // namespace platform::x11
