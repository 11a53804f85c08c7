#pragma once
// Top-level windows. Under an EWMH window manager these are its managed client windows
// (_NET_CLIENT_LIST_STACKING) and a rectangle includes the frame the manager draws; with no
// window manager they are the root window's children, without frames.
#include <X11/Xlib.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.hpp"
#include "x11/connection.hpp"
#include "x11/monitors.hpp"

namespace platform::x11 {

bool window_manager_running(connection& c);
std::vector<Window> top_level_windows(connection& c);  // topmost first
bool window_exists(connection& c, Window w);
// Managed in Normal or Iconic state: a minimised window still counts, as on Windows.
bool window_visible(connection& c, Window w);
std::string window_title(connection& c, Window w);  // UTF-8
std::optional<RECT> window_rect(connection& c, Window w, origin desktop);
std::optional<unsigned long> window_pid(connection& c, Window w);
// Asks until done says the manager has carried a request out, for a short, bounded while
// (500 ms): the manager acts on its own time. False when it has not, or the connection is gone.
bool manager_done_within_a_while(connection& c, const std::function<bool()>& done);
// Asks for the window to be raised and given the focus; true once it is the active one.
bool activate_window(connection& c, Window w);
// Makes that request without waiting for it to be carried out.
void request_activation(connection& c, Window w);
Window active_window(connection& c);

}  // namespace platform::x11
