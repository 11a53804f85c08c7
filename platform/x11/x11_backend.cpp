#include "x11/x11_backend.hpp"

#include "platform/utf.hpp"
#include "platform/window.hpp"
#include "platform/window_style.hpp"
#include "platform/window_show.hpp"
#include "src/monitor_pick.hpp"
#include "x11/monitors.hpp"
#include "x11/window_show.hpp"
#include "x11/window_style.hpp"
#include "x11/windows.hpp"

namespace platform::x11 {
namespace {

Window window_of(HWND hwnd) { return static_cast<Window>(hwnd); }

}  // namespace

x11_backend::x11_backend(const std::string& display_name)
    : main_(display_name),
      capturer_(DisplayString(main_.display())) {
    display_name_ = DisplayString(main_.display());
}

x11_backend::~x11_backend() {
    std::lock_guard lock(mutex_);
    input_.restore(main_);
}

// --- windows ---

std::vector<HWND> x11_backend::top_level_windows() {
    std::lock_guard lock(mutex_);
    std::vector<HWND> out;
    for (Window w : x11::top_level_windows(main_)) out.push_back(static_cast<HWND>(w));
    return out;
}

bool x11_backend::is_window(HWND hwnd) {
    std::lock_guard lock(mutex_);
    return window_exists(main_, window_of(hwnd));
}

bool x11_backend::is_window_visible(HWND hwnd) {
    std::lock_guard lock(mutex_);
    return window_visible(main_, window_of(hwnd));
}

std::u16string x11_backend::window_title(HWND hwnd) {
    std::lock_guard lock(mutex_);
    return utf8_to_utf16(x11::window_title(main_, window_of(hwnd)));
}

std::optional<RECT> x11_backend::window_rect(HWND hwnd) {
    std::lock_guard lock(mutex_);
    return x11::window_rect(main_, window_of(hwnd), desktop_origin(main_));
}

DWORD x11_backend::window_thread_process(HWND hwnd, DWORD* process_id) {
    std::lock_guard lock(mutex_);
    if (process_id) *process_id = 0;
    if (!window_exists(main_, window_of(hwnd))) return 0;
    const auto pid = window_pid(main_, window_of(hwnd));
    if (!pid) return 0;
    if (process_id) *process_id = static_cast<DWORD>(*pid);
    // X knows no creating thread; a process's main thread has the process's id on Linux.
    return static_cast<DWORD>(*pid);
}

HWND x11_backend::find_window(const std::u16string& title) {
    std::lock_guard lock(mutex_);
    for (Window w : x11::top_level_windows(main_)) {
        if (same_window_title(utf8_to_utf16(x11::window_title(main_, w)), title)) return static_cast<HWND>(w);
    }
    return 0;
}

bool x11_backend::set_foreground_window(HWND hwnd) {
    std::lock_guard lock(mutex_);
    return activate_window(main_, window_of(hwnd));
}

HWND x11_backend::foreground_window() {
    std::lock_guard lock(mutex_);
    return static_cast<HWND>(active_window(main_));
}

// --- input ---

bool x11_backend::post_message(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    std::lock_guard lock(mutex_);
    return input_.deliver_message(main_, window_of(hwnd), msg, wparam, lparam);
}

LRESULT x11_backend::send_message(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    // Delivered as a posted message, then a round trip: when it returns, the server has put the
    // event in the window's queue. X cannot tell when the client has handled it; no answer
    // comes back, so the result is 0 as for a handled key message.
    std::lock_guard lock(mutex_);
    input_.deliver_message(main_, window_of(hwnd), msg, wparam, lparam);
    return 0;
}

LRESULT x11_backend::send_message_timeout(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT, UINT timeout_ms,
                                          DWORD_PTR* result) {
    // Delivered as send_message delivers it, with the round trip bounded by the timeout. X cannot
    // tell when the client has handled the events, nor whether it hangs (the flags ask about
    // that): success says only that the server put them in the window's queue in time. No
    // answer comes back, so the result is 0 as for a handled key message.
    if (result) *result = 0;
    std::lock_guard lock(mutex_);
    return input_.deliver_message_within(main_, window_of(hwnd), msg, wparam, lparam,
                                         std::chrono::milliseconds(timeout_ms))
               ? 1
               : 0;
}

void x11_backend::key_event(BYTE vk, BYTE, DWORD flags, ULONG_PTR) {
    // The key is named by its virtual key; X picks the scan code from its own map.
    std::lock_guard lock(mutex_);
    input_.inject_key(main_, vk, flags);
}

UINT x11_backend::send_input(UINT count, const INPUT* inputs, int) {
    std::lock_guard lock(mutex_);
    const auto all = screen_monitors(main_);
    const monitor primary = all.empty() ? monitor{} : all.front();
    UINT done = 0;
    for (UINT i = 0; i < count; ++i) {
        if (inputs[i].type != INPUT_MOUSE || !input_.inject_mouse(main_, inputs[i].mi, primary)) break;
        ++done;
    }
    return done;
}

void x11_backend::mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra_info) {
    std::lock_guard lock(mutex_);
    const auto all = screen_monitors(main_);
    const monitor primary = all.empty() ? monitor{} : all.front();
    MOUSEINPUT mi;
    mi.dx = static_cast<LONG>(dx);
    mi.dy = static_cast<LONG>(dy);
    mi.mouseData = data;
    mi.dwFlags = flags;
    mi.dwExtraInfo = extra_info;
    input_.inject_mouse(main_, mi, primary);
}

// --- screen ---

std::vector<monitor> x11_backend::monitors() {
    std::lock_guard lock(mutex_);
    return desktop_monitors(main_);
}

image x11_backend::capture_region(int left, int top, int width, int height) {
    return capturer_.grab(left, top, width, height);
}

// --- clipboard ---

clipboard_owner* x11_backend::clipboard() {
    std::lock_guard lock(clipboard_mutex_);
    if (!clipboard_) {
        try {
            clipboard_ = std::make_unique<clipboard_owner>(display_name_);
        } catch (const desktop_unreachable&) {
            return nullptr;
        }
    }
    return clipboard_.get();
}

bool x11_backend::set_clipboard_text(const std::string& utf8) {
    auto* owner = clipboard();
    return owner != nullptr && owner->set(utf8);
}

std::optional<std::string> x11_backend::clipboard_text() {
    auto* owner = clipboard();
    return owner ? owner->get() : std::nullopt;
}

// --- work areas and title bars ---

std::vector<RECT> x11_backend::monitor_work_areas() {
    std::lock_guard lock(mutex_);
    return desktop_work_areas(main_);
}

HWND x11_backend::ancestor(HWND hwnd, UINT flags) {
    std::lock_guard lock(mutex_);
    switch (flags) {
        case GA_PARENT: return static_cast<HWND>(parent_of(main_, window_of(hwnd)));
        case GA_ROOT: return static_cast<HWND>(top_level_of(main_, window_of(hwnd)));
        case GA_ROOTOWNER: return static_cast<HWND>(root_owner_of(main_, window_of(hwnd)));
        default: return 0;
    }
}

HRESULT x11_backend::dwm_set_window_attribute(HWND hwnd, DWORD attribute, const void* value, DWORD value_size) {
    // The dark caption is the one attribute X managers have a hint for; colours and the rest
    // are the manager's theme.
    if (attribute != DWMWA_USE_IMMERSIVE_DARK_MODE) return E_NOTIMPL;
    if (value == nullptr || value_size != sizeof(BOOL)) return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    if (!main_.alive()) return E_FAIL;
    const Window top = top_level_of(main_, window_of(hwnd));
    if (top == 0) return E_HANDLE;
    const bool dark = *static_cast<const BOOL*>(value) != 0;
    return set_theme_variant(main_, top, dark) ? S_OK : E_HANDLE;
}

bool x11_backend::set_window_pos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
    std::lock_guard lock(mutex_);
    return place_window(main_, window_of(hwnd), insert_after, x, y, cx, cy, flags, desktop_origin(main_));
}

bool x11_backend::show_window(HWND hwnd, int command) {
    std::lock_guard lock(mutex_);
    return x11::show_window(main_, window_of(hwnd), command);
}

LONG x11_backend::window_long(HWND hwnd, int index) {
    if (index != GWL_EXSTYLE) return 0;
    std::lock_guard lock(mutex_);
    return ex_style(main_, top_level_of(main_, window_of(hwnd)));
}

LONG x11_backend::set_window_long(HWND hwnd, int index, LONG value) {
    if (index != GWL_EXSTYLE) return 0;
    std::lock_guard lock(mutex_);
    return set_ex_style(main_, top_level_of(main_, window_of(hwnd)), value);
}

bool x11_backend::empty_clipboard() {
    auto* owner = clipboard();
    return owner != nullptr && owner->empty();
}

// --- a window's monitor ---

HMONITOR x11_backend::monitor_from_window(HWND hwnd, DWORD flags) {
    const auto rect = window_rect(hwnd);
    if (!rect) return 0;
    return monitor_from_rect(monitors(), *rect, flags);
}

// --- global hotkeys and the minimised test ---

std::shared_ptr<hotkey_listener> x11_backend::listener() {
    {
        std::lock_guard lock(listeners_mutex_);
        if (const auto found = listeners_.find(std::this_thread::get_id()); found != listeners_.end())
            return found->second;
    }
    // The connection is made without the lock, which a quit posted to another listener takes: a
    // server that does not answer holds up this thread alone.
    std::shared_ptr<hotkey_listener> made;
    try {
        made = std::make_shared<hotkey_listener>(display_name_);
    } catch (const desktop_unreachable&) {
        return nullptr;
    }
    std::lock_guard lock(listeners_mutex_);
    if (replaced_) made->stop();  // the wait then ends at once, as all others did
    listeners_[std::this_thread::get_id()] = made;
    listeners_by_id_[current_thread_id()] = made;
    return made;
}

bool x11_backend::post_thread_message(DWORD thread_id, UINT msg, WPARAM, LPARAM) {
    if (msg != WM_QUIT) return false;
    std::lock_guard lock(listeners_mutex_);
    const auto found = listeners_by_id_.find(thread_id);
    if (found == listeners_by_id_.end()) return false;
    found->second->stop();
    return true;
}

bool x11_backend::register_hotkey(HWND hwnd, int id, UINT modifiers, UINT vk) {
    if (hwnd != 0) return false;  // hotkeys bound to a window are not offered here
    const auto own = listener();
    return own && own->grab(id, modifiers, vk);
}

int x11_backend::get_message(MSG& msg, HWND, UINT, UINT) {
    // Held by this thread while it waits, so the wait outlives a backend that goes meanwhile.
    const auto own = listener();
    if (!own) return -1;
    const int result = own->next(msg);
    if (result == 0) {
        // The quit is taken: the listener is forgotten, so its grabs go with this last hold on
        // it, and a later thread given the same id starts with a listener of its own.
        std::lock_guard lock(listeners_mutex_);
        std::erase_if(listeners_, [&](const auto& entry) { return entry.second == own; });
        std::erase_if(listeners_by_id_, [&](const auto& entry) { return entry.second == own; });
    }
    return result;
}

void x11_backend::replaced() {
    std::lock_guard lock(listeners_mutex_);
    replaced_ = true;
    for (auto& [thread, own] : listeners_) own->stop();
}

bool x11_backend::is_iconic(HWND hwnd) {
    std::lock_guard lock(mutex_);
    return window_iconic(main_, window_of(hwnd));
}

}  // namespace platform::x11
