/*
 * Aims the rejoin's mouse functions at one atomic window handle, which load() copies from
 * w_handle::HWND, so that lookup has to run first. click() posts to this handle, while
 * move_mouse() and cursor_click() go by the screen record and throw before screen::load().
 */
#include "source/join_sim/source/utility/windows.hpp"

#include <string>

#include "platform/input.hpp"
#include "platform/utf.hpp"
#include "platform/window.hpp"
#include "source/join_sim/source/utility/screen.hpp"
#include "source/join_sim/source/utility/w_handle.hpp"
#include "source/utility/windows.hpp"

namespace source::join_sim::source::utility::windows {

namespace engine_windows = ::source::utility::windows;

std::atomic<platform::HWND> hwnd{0};

void load() { hwnd = w_handle::HWND.load(); }

platform::HWND find_window_by_title(std::string_view title) {
    return platform::FindWindowW(nullptr, platform::utf8_to_utf16(title).c_str());
}

void click(int x, int y) { engine_windows::click(hwnd.load(), x, y); }

void move_mouse(int x, int y) { engine_windows::move_mouse(screen::mon(), x, y); }

void cursor_click(int x, int y) {
    move_mouse(x, y);
    // The events carry no position, so both act where the move above left the cursor.
    platform::mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    platform::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

namespace testing {
void reset() { hwnd = 0; }
}  // namespace testing

}  // namespace source::join_sim::source::utility::windows
