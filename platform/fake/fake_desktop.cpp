/*
 * Simulates a Windows desktop in memory: windows, input, screen, clipboard, processes, jobs,
 * hotkeys and a clock that moves only when told. Tests shape the state and inject failures through
 * setters; the platform calls answer from that state, and many leave an event in a log the test
 * reads back. One recursive mutex guards the state, so methods call each other while holding it,
 * and scheduled actions and the event listener run under it. The message queue and the spawned
 * children have locks of their own, because their readers block. The file operations are passed on
 * to the real ones in portable.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <ctime>

#include "platform/brightness.hpp"
#include "platform/fake.hpp"
#include "platform/window_show.hpp"
#include "platform/window_style.hpp"
#include "platform/keyboard_tables.hpp"
#include "platform/utf.hpp"
#include "platform/window.hpp"
#include "src/monitor_pick.hpp"
#include "src/portable_files.hpp"

namespace platform::fake {

using lock = std::lock_guard<std::recursive_mutex>;

// capture_region throws without a monitor, so one is there from the start, with its corner at the
// origin.
desktop::desktop() : monitors_{monitor{0, 0, 2560, 1440}} {}

desktop& install() {
    auto fresh = std::make_unique<desktop>();
    // Taken before the move, which leaves `fresh` null. The object itself does not move, so the
    // reference stays good while the installed layer lives; the caller owns nothing.
    desktop& ref = *fresh;
    platform::install(std::move(fresh));
    return ref;
}

// --- test controls ---

HWND desktop::add_window(const window_spec& spec) {
    lock l(mutex_);
    const HWND h = next_handle_;
    // Handles only count upwards, so one that was closed is not given to a later window, and a
    // stale handle fails is_window instead of naming a stranger.
    next_handle_ += 0x10;
    windows_[h] = window{spec, utf8_to_utf16(spec.title)};
    z_order_.insert(z_order_.begin(), h);  // a new window opens on top
    return h;
}

void desktop::close_window(HWND hwnd) {
    lock l(mutex_);
    windows_.erase(hwnd);
    shown_.erase(hwnd);
    // Has to go together with the entry in windows_: find_window looks up each handle of z_order_
    // with at(), which throws for a missing one.
    std::erase(z_order_, hwnd);
    if (foreground_ == hwnd) foreground_ = 0;
}

// Like the next two setters, this ignores an unknown or closed handle and records no event, since
// it is the test that changes the world and not the code under test.
void desktop::set_window_rect(HWND hwnd, RECT rect) {
    lock l(mutex_);
    if (auto it = windows_.find(hwnd); it != windows_.end()) it->second.spec.rect = rect;
}

void desktop::set_window_visible(HWND hwnd, bool visible) {
    lock l(mutex_);
    if (auto it = windows_.find(hwnd); it != windows_.end()) it->second.spec.visible = visible;
}

void desktop::set_window_title(HWND hwnd, const std::string& utf8) {
    lock l(mutex_);
    if (auto it = windows_.find(hwnd); it != windows_.end()) {
        it->second.spec.title = utf8;
        // The title is kept twice. window_title and find_window read the UTF-16 form, so changing
        // the spec alone would not reach them.
        it->second.title = utf8_to_utf16(utf8);
    }
}

// Runs the action once the clock reaches the given time. A time already past is allowed: the
// action then runs at the next advance, even advance(0).
void desktop::at(double monotonic_time, std::function<void(desktop&)> action) {
    lock l(mutex_);
    actions_.emplace(monotonic_time, std::move(action));
}

// Counts from the clock's present value, which inside an action is the time of that action. With
// the clock at 10, advance(10) runs an action due at 12; if that one calls after(3), the new
// action is due at 15 and still runs in the same advance.
void desktop::after(double seconds, std::function<void(desktop&)> action) {
    lock l(mutex_);
    actions_.emplace(monotonic_ + seconds, std::move(action));
}

void desktop::set_thread_layout(DWORD thread_id, HKL layout) {
    lock l(mutex_);
    layouts_[thread_id] = layout;
}

void desktop::set_vk_key_scan(char ch, SHORT result) {
    lock l(mutex_);
    vk_overrides_[ch] = result;
}

void desktop::set_send_handler(send_handler handler) {
    lock l(mutex_);
    send_handler_ = std::move(handler);
}

// send_message_timeout looks at this set; send_message does not, and still reaches the handler of
// a hung window.
void desktop::set_window_hung(HWND hwnd, bool hung) {
    lock l(mutex_);
    if (hung) {
        hung_.insert(hwnd);
    } else {
        hung_.erase(hwnd);
    }
}

void desktop::set_monitors(std::vector<monitor> list) {
    lock l(mutex_);
    monitors_ = std::move(list);
}

void desktop::set_screen(image frame) {
    lock l(mutex_);
    // The pixels are shared and constant, so capture_region can copy the pointer under the lock
    // and read after releasing it, while a later set_screen puts another image in place.
    frame_ = std::make_shared<const image>(std::move(frame));
    // capture_region prefers a source over a frame, so one left here would hide the new frame.
    source_ = nullptr;
}

void desktop::set_screen_source(screen_source source) {
    lock l(mutex_);
    source_ = std::move(source);
    frame_.reset();
}

void desktop::set_capture_fails(bool fails) {
    lock l(mutex_);
    capture_fails_ = fails;
}

void desktop::set_clipboard_fails(bool fails) {
    lock l(mutex_);
    clipboard_fails_ = fails;
}

// One entry is used up by each clipboard call, true for a failure. After {true, false} the first
// call fails, the second opens, and from the third on set_clipboard_fails decides.
void desktop::script_clipboard_opens(std::vector<bool> fails) {
    lock l(mutex_);
    clipboard_open_script_.assign(fails.begin(), fails.end());
}

// Puts the text there as another program would: failures set for opening do not apply, and no
// event is recorded.
void desktop::put_clipboard(const std::string& utf8) {
    lock l(mutex_);
    clipboard_ = utf8;
}

// Gives an empty string both for an empty text and for no text at all; clipboard_holds_text tells
// the two apart.
std::string desktop::clipboard() const {
    lock l(mutex_);
    return clipboard_.value_or(std::string());
}

bool desktop::clipboard_holds_text() const {
    lock l(mutex_);
    return clipboard_.has_value();
}

void desktop::set_event_listener(event_listener listener) {
    lock l(mutex_);
    listener_ = std::move(listener);
}

void desktop::add_process(process_info info) {
    lock l(mutex_);
    processes_.push_back(std::move(info));
}

void desktop::set_process_denied(std::uint32_t pid, bool denied) {
    lock l(mutex_);
    if (denied) {
        denied_processes_.insert(pid);
    } else {
        denied_processes_.erase(pid);
    }
}

void desktop::set_terminate_fails(std::uint32_t pid, process_error error) {
    lock l(mutex_);
    // `none` lifts the failure set earlier, so the pid can be terminated again.
    if (error == process_error::none) {
        terminate_errors_.erase(pid);
    } else {
        terminate_errors_[pid] = error;
    }
}

void desktop::remove_process(std::uint32_t pid) {
    lock l(mutex_);
    // An unknown pid changes nothing, which terminate_job relies on for members that have already
    // ended. The pid stays in its job's member list, as jobs are not touched here.
    std::erase_if(processes_, [pid](const process_info& p) { return p.pid == pid; });
    // A spawned engine that is ended lets go of its output too.
    if (const auto it = spawned_.find(pid); it != spawned_.end()) {
        // The map holds weak pointers, so a child that nobody keeps any more is just forgotten.
        if (auto child = it->second.lock()) child->finish(1);
        spawned_.erase(it);
    }
}

void desktop::set_start_fails(bool fails) {
    lock l(mutex_);
    start_fails_ = fails;
}

void desktop::set_waited_start(double seconds, int exit_code) {
    lock l(mutex_);
    waited_seconds_ = seconds;
    waited_exit_code_ = exit_code;
}

void desktop::set_waited_start_fails(bool fails) {
    lock l(mutex_);
    waited_start_fails_ = fails;
}

void desktop::set_open_uri_fails(bool fails) {
    lock l(mutex_);
    open_uri_fails_ = fails;
}

void desktop::set_steam_client(steam_client form) {
    lock l(mutex_);
    steam_ = std::move(form);
}

std::vector<std::string> desktop::launched_uris() const {
    lock l(mutex_);
    return uris_;
}

// Moves the clock forward and runs the actions that fall due on the way, earliest first, each with
// the clock at its own time. A negative step counts as zero.
void desktop::advance(double seconds) {
    lock l(mutex_);
    const double target = monotonic_ + std::max(0.0, seconds);
    while (!actions_.empty() && actions_.begin()->first <= target) {
        // Taken out before it runs, so the action may add others to the map, and the loop's next
        // look at the first entry finds those too.
        auto node = actions_.extract(actions_.begin());
        // An action set for a time already past must not turn the clock back.
        monotonic_ = std::max(monotonic_, node.key());
        node.mapped()(*this);
    }
    monotonic_ = target;
}

void desktop::set_utc_offset(int seconds) {
    lock l(mutex_);
    utc_offset_ = seconds;
}

std::vector<event> desktop::events() const {
    lock l(mutex_);
    return events_;
}

std::vector<event> desktop::events_of(event_kind kind) const {
    lock l(mutex_);
    std::vector<event> out;
    std::copy_if(events_.begin(), events_.end(), std::back_inserter(out),
                 [kind](const event& e) { return e.kind == kind; });
    return out;
}

void desktop::clear_events() {
    lock l(mutex_);
    events_.clear();
}

// Adds up what sleep was asked for since the last clear_events. Time that passed through advance,
// a waited start or a hung window is not in it.
double desktop::slept() const {
    lock l(mutex_);
    double total = 0;
    for (const auto& e : events_) {
        if (e.kind == event_kind::sleep && e.seconds > 0) total += e.seconds;
    }
    return total;
}

bool desktop::happened(const std::function<bool(const event&)>& match) const {
    lock l(mutex_);
    return std::any_of(events_.begin(), events_.end(), match);
}

double desktop::now() const {
    lock l(mutex_);
    return monotonic_;
}

// Stamps the event with the clock, stores it and then tells the listener, which thus finds the
// event already in events(). Callers that record before they act let the listener change the
// outcome: if it closes the window during set_foreground_window, that call returns false.
void desktop::record(event e) {
    lock l(mutex_);
    e.at = monotonic_;
    events_.push_back(e);
    // Calls made by the listener are recorded too but not reported to it, or a listener that uses
    // the desktop would call itself without end.
    if (listener_ && !in_listener_) {
        in_listener_ = true;
        try {
            // Gets the local copy and not the stored element, which would dangle as soon as the
            // listener causes another event and the vector grows.
            listener_(*this, e);
        } catch (...) {
            // An exception goes on to whoever made the platform call. Without the reset no later
            // event would reach the listener.
            in_listener_ = false;
            throw;
        }
        in_listener_ = false;
    }
}

// --- windows ---

std::vector<HWND> desktop::top_level_windows() {
    lock l(mutex_);
    // Topmost first, hidden windows included.
    return z_order_;
}

bool desktop::is_window(HWND hwnd) {
    lock l(mutex_);
    return windows_.count(hwnd) != 0;
}

bool desktop::is_window_visible(HWND hwnd) {
    lock l(mutex_);
    auto it = windows_.find(hwnd);
    return it != windows_.end() && it->second.spec.visible;
}

std::u16string desktop::window_title(HWND hwnd) {
    lock l(mutex_);
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? std::u16string{} : it->second.title;
}

std::optional<RECT> desktop::window_rect(HWND hwnd) {
    lock l(mutex_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) return std::nullopt;
    return it->second.spec.rect;
}

DWORD desktop::window_thread_process(HWND hwnd, DWORD* process_id) {
    lock l(mutex_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) {
        // Zeroed as well, so the caller does not read a process id left over from an earlier call.
        if (process_id) *process_id = 0;
        return 0;
    }
    if (process_id) *process_id = it->second.spec.process_id;
    return it->second.spec.thread_id;
}

bool desktop::set_foreground_window(HWND hwnd) {
    lock l(mutex_);
    event e;
    e.kind = event_kind::set_foreground;
    e.hwnd = hwnd;
    record(e);
    // Checked after recording, so an attempt on a closed window is in the log as well.
    if (!windows_.count(hwnd)) return false;
    foreground_ = hwnd;
    // Removed before it is put in front, so that a handle stands in the order only once.
    std::erase(z_order_, hwnd);
    z_order_.insert(z_order_.begin(), hwnd);
    return true;
}

HWND desktop::foreground_window() {
    lock l(mutex_);
    return foreground_;
}

bool desktop::set_process_dpi_aware() {
    lock l(mutex_);
    dpi_aware_ = true;
    return true;
}

HWND desktop::find_window(const std::u16string& title) {
    lock l(mutex_);
    // Goes from the top down, so of two windows with the same title the upper one is found. Hidden
    // windows count too.
    for (const HWND h : z_order_) {
        if (same_window_title(windows_.at(h).title, title)) return h;
    }
    return 0;
}

bool desktop::dpi_aware() const {
    lock l(mutex_);
    return dpi_aware_;
}

// --- input ---

bool desktop::post_message(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    lock l(mutex_);
    event e;
    e.kind = event_kind::post_message;
    e.hwnd = hwnd;
    e.msg = msg;
    e.wparam = wparam;
    e.lparam = lparam;
    record(e);
    // Posting delivers nothing: the event is the whole effect, and the result says only whether
    // the window exists.
    return windows_.count(hwnd) != 0;
}

// Records the call under the lock but runs the handler after letting go of it, so a handler may
// wait for another thread that uses the desktop. An unknown window gives 0, and so does a desktop
// without a handler.
LRESULT desktop::send_message(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    send_handler handler;
    {
        lock l(mutex_);
        event e;
        e.kind = event_kind::send_message;
        e.hwnd = hwnd;
        e.msg = msg;
        e.wparam = wparam;
        e.lparam = lparam;
        record(e);
        if (!windows_.count(hwnd)) return 0;
        handler = send_handler_;
    }
    return handler ? handler(hwnd, msg, wparam, lparam) : 0;
}

LRESULT desktop::send_message_timeout(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags, UINT timeout_ms,
                                      DWORD_PTR* result) {
    send_handler handler;
    {
        lock l(mutex_);
        event e;
        e.kind = event_kind::send_message_timeout;
        e.hwnd = hwnd;
        e.msg = msg;
        e.wparam = wparam;
        e.lparam = lparam;
        e.flags = flags;
        e.timeout_ms = timeout_ms;
        record(e);
        // Cleared before the early returns, so a failed call leaves no old answer behind.
        if (result) *result = 0;
        if (!windows_.count(hwnd)) return 0;
        if (hung_.count(hwnd)) {
            // Without SMTO_ABORTIFHUNG the caller sits out the whole timeout, which only moves the
            // simulated clock: 250 ms advance it by 0.25 s and run the actions due by then. With
            // the flag the call fails at once.
            if ((flags & SMTO_ABORTIFHUNG) == 0) advance(timeout_ms / 1000.0);
            return 0;
        }
        handler = send_handler_;
    }
    // The return value tells whether the message got through and `result` carries the answer, so a
    // handler that answers 0 still gives success here. Without a handler the window counts as
    // having answered 0.
    const LRESULT answer = handler ? handler(hwnd, msg, wparam, lparam) : 0;
    if (result) *result = static_cast<DWORD_PTR>(answer);
    return 1;
}

void desktop::key_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extra_info) {
    event e;
    e.kind = event_kind::key_event;
    e.vk = vk;
    e.scan = scan;
    e.flags = flags;
    e.extra = extra_info;
    record(e);
}

UINT desktop::send_input(UINT count, const INPUT* inputs, int record_size) {
    // Each record becomes an event of its own, in order: a press and a release sent in one call
    // are two entries, and the listener can act between them.
    for (UINT i = 0; i < count; ++i) {
        event e;
        e.kind = event_kind::send_input;
        e.input_type = inputs[i].type;
        e.dx = inputs[i].mi.dx;
        e.dy = inputs[i].mi.dy;
        e.data = inputs[i].mi.mouseData;
        e.flags = inputs[i].mi.dwFlags;
        e.extra = inputs[i].mi.dwExtraInfo;
        e.record_size = record_size;
        record(e);
    }
    return count;
}

void desktop::mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra_info) {
    event e;
    e.kind = event_kind::mouse_event;
    e.flags = flags;
    // The API passes relative moves as unsigned numbers; the cast brings the sign back, so
    // 0xFFFFFFFB is logged as -5.
    e.dx = static_cast<LONG>(dx);
    e.dy = static_cast<LONG>(dy);
    e.data = data;
    e.extra = extra_info;
    record(e);
}

SHORT desktop::vk_key_scan(char ch) {
    lock l(mutex_);
    if (auto it = vk_overrides_.find(ch); it != vk_overrides_.end()) return it->second;
    return us_vk_key_scan(ch);
}

UINT desktop::map_virtual_key(UINT code, UINT map_type) {
    // Only the translation from virtual key to scan code is simulated; any other kind gives 0,
    // which stands for no translation.
    return map_type == MAPVK_VK_TO_VSC ? us_scan_code(code) : 0;
}

// Works out the handle but switches nothing: keyboard_layout goes on answering with what
// set_thread_layout stored, or with the default.
HKL desktop::load_keyboard_layout(const std::u16string& layout_id, UINT flags) {
    event e;
    e.kind = event_kind::load_layout;
    e.text = utf16_to_utf8(layout_id);
    e.flags = flags;
    record(e);
    if (layout_id.size() != 8) return 0;
    // "0000LLLL" -> a handle whose both halves are the language id, as Windows gives it.
    HKL language = 0;
    // Only the last four digits are read. "00000409" gives the language 0x0409 and so the handle
    // 0x04090409. A character that is no hex digit ends in 0, as a wrong length does.
    for (char16_t c : layout_id.substr(4)) {
        const int digit = (c >= u'0' && c <= u'9') ? c - u'0' : (c >= u'a' && c <= u'f') ? c - u'a' + 10
                          : (c >= u'A' && c <= u'F') ? c - u'A' + 10 : -1;
        if (digit < 0) return 0;
        language = language * 16 + static_cast<HKL>(digit);
    }
    return (language << 16) | language;
}

HKL desktop::keyboard_layout(DWORD thread_id) {
    lock l(mutex_);
    if (auto it = layouts_.find(thread_id); it != layouts_.end()) return it->second;
    return EN_US_LAYOUT;
}

DWORD desktop::current_thread_id() {
    // Shared by all threads and all desktops of the process. The first thread that asks gets
    // engine_thread_id and later ones the numbers after it; each keeps its number for life. It is
    // atomic because several threads may ask for the first time at once.
    static std::atomic<DWORD> next{engine_thread_id};
    thread_local const DWORD mine = next++;
    return mine;
}

// --- screen ---

std::vector<monitor> desktop::monitors() {
    lock l(mutex_);
    return monitors_;
}

// Cuts a rectangle, given in desktop coordinates, out of the simulated screen. It has to lie
// within the box around all monitors; gaps between monitors inside that box are allowed and hold
// whatever the frame has there.
image desktop::capture_region(int left, int top, int width, int height) {
    std::shared_ptr<const image> frame;
    {
        lock l(mutex_);
        if (capture_fails_) throw capture_error("capture: the grab failed");
        const auto desk = bounding_box(monitors_);
        if (!desk) throw capture_error("capture: there is no monitor");
        const int x0 = desk->left, y0 = desk->top, x1 = desk->left + desk->width, y1 = desk->top + desk->height;
        if (left < x0 || top < y0 || static_cast<long>(left) + width > x1 || static_cast<long>(top) + height > y1) {
            throw capture_error("capture: the rectangle (" + std::to_string(left) + ", " + std::to_string(top) + ", " +
                                std::to_string(width) + ", " + std::to_string(height) + ") leaves the desktop");
        }
        // The source runs under the lock and may ask the desktop for its state. The shared pointer
        // keeps the frame alive for the copying below, which needs no lock.
        frame = source_ ? source_(*this) : frame_;
    }
    // Row by row over the part the frame covers; the rest stays black. Alpha is always 255.
    image out = recycling_pixel_pool::lend(pixels_, width, height);
    // The frame's corner lies at desktop (0, 0); fx0 and fx1 bound the output columns it covers.
    // With left = -100, width = 300 and a frame 1920 wide they are 100 and 300, so columns 0 to 99
    // stay black. Without a frame both equal the width and nothing is covered.
    const int fx0 = frame ? std::clamp(-left, 0, width) : width;
    const int fx1 = frame ? std::clamp(frame->width - left, fx0, width) : width;
    constexpr std::uint32_t opaque = 0xFF000000u;  // alpha, the fourth byte
    for (int y = 0; y < height; ++y) {
        auto* row = out.pixel(0, y);
        const int sy = top + y;
        const bool covered = frame && sy >= 0 && sy < frame->height && fx0 < fx1;
        // For a row outside the frame both bounds go to the width, so the first loop fills the
        // whole row and the others do nothing. The three loops together write each pixel once,
        // whatever the buffer held before.
        const int from = covered ? fx0 : width, to = covered ? fx1 : width;
        for (int x = 0; x < from; ++x) std::memcpy(row + static_cast<std::size_t>(x) * 4, &opaque, 4);
        if (covered) {
            const auto* src = frame->pixel(left + from, sy);
            for (int x = from; x < to; ++x) {
                std::uint32_t p;
                std::memcpy(&p, src + static_cast<std::size_t>(x - from) * 4, 4);
                // Sets the alpha byte and leaves the colour bytes as they are.
                p |= opaque;
                std::memcpy(row + static_cast<std::size_t>(x) * 4, &p, 4);
            }
        }
        for (int x = to; x < width; ++x) std::memcpy(row + static_cast<std::size_t>(x) * 4, &opaque, 4);
    }
    return out;
}

// --- clipboard ---

bool desktop::clipboard_opens() {
    // Expects the lock to be held and uses up a script entry, so a clipboard operation must call
    // it exactly once. The script comes before the lasting clipboard_fails_ setting.
    if (clipboard_open_script_.empty()) return !clipboard_fails_;
    const bool fails = clipboard_open_script_.front();
    clipboard_open_script_.pop_front();
    return !fails;
}

bool desktop::set_clipboard_text(const std::string& utf8) {
    lock l(mutex_);
    const bool opened = clipboard_opens();
    if (opened) clipboard_ = utf8;
    event e;
    e.kind = event_kind::set_clipboard;
    e.text = utf8;
    // In the clipboard events a flag of 1 marks a failure.
    e.flags = opened ? 0 : 1;
    record(e);
    return opened;
}

std::optional<std::string> desktop::clipboard_text() {
    lock l(mutex_);
    const bool opened = clipboard_opens();
    std::optional<std::string> text = opened ? clipboard_ : std::nullopt;
    event e;
    e.kind = event_kind::read_clipboard;
    e.text = text.value_or(std::string());
    // Also 1 when the clipboard opened but held no text; the caller gets nullopt in both cases.
    e.flags = text ? 0 : 1;
    record(e);
    return text;
}

bool desktop::empty_clipboard() {
    lock l(mutex_);
    const bool opened = clipboard_opens();
    // Leaves no text at all, which differs from writing an empty string: clipboard_holds_text is
    // false afterwards.
    if (opened) clipboard_.reset();
    event e;
    e.kind = event_kind::empty_clipboard;
    e.flags = opened ? 0 : 1;
    record(e);
    return opened;
}

// --- processes ---

std::vector<process_info> desktop::processes() {
    lock l(mutex_);
    return processes_;
}

// Gives the path or leaves the reason in the last process error: access_denied for a denied
// process, other for one without a path, no_such_process for a pid outside the table. A denied pid
// counts as denied only while it is in the table, unlike in terminate_process.
std::optional<std::string> desktop::process_executable_path(std::uint32_t pid) {
    lock l(mutex_);
    for (const auto& p : processes_) {
        if (p.pid != pid) continue;
        if (denied_processes_.contains(pid)) {
            set_last_process_error(process_error::access_denied);
            return std::nullopt;
        }
        if (!p.executable_path.empty()) return p.executable_path;
        set_last_process_error(process_error::other);
        return std::nullopt;
    }
    set_last_process_error(process_error::no_such_process);
    return std::nullopt;
}

// Tries the failures in order: denied, then one set by set_terminate_fails, then a pid that is not
// there. The exit code is only recorded.
bool desktop::terminate_process(std::uint32_t pid, std::uint32_t exit_code) {
    lock l(mutex_);
    event e;
    e.kind = event_kind::terminate_process;
    e.pid = pid;
    e.data = exit_code;
    record(e);
    if (denied_processes_.contains(pid)) {
        set_last_process_error(process_error::access_denied);
        return false;
    }
    if (const auto it = terminate_errors_.find(pid); it != terminate_errors_.end()) {
        set_last_process_error(it->second);
        return false;
    }
    // remove_process reports nothing, so the size of the table tells whether the pid was in it.
    const auto before = processes_.size();
    remove_process(pid);
    if (processes_.size() != before) return true;
    set_last_process_error(process_error::no_such_process);
    return false;
}

std::optional<std::uint32_t> desktop::start_detached(const std::string& program, const std::vector<std::string>& arguments,
                                                     const std::string& working_directory) {
    lock l(mutex_);
    event e;
    e.kind = event_kind::start_process;
    e.text = program;
    e.arguments = arguments;
    e.folder = working_directory;
    record(e);
    // There are two ways to fail: a text from set_start_failure also becomes the last start error,
    // while set_start_fails leaves that error as it was. Neither uses up a pid.
    if (!start_failure_.empty()) {
        set_last_start_error(start_failure_);
        return std::nullopt;
    }
    if (start_fails_) return std::nullopt;
    process_info info;
    info.pid = next_pid_++;
    info.executable_path = program;
    // Cuts after the last separator of either kind: "tools/run.exe" gives "run.exe", and a bare
    // "run.exe" stays whole.
    info.name = program.substr(program.find_last_of("/\\") == std::string::npos ? 0 : program.find_last_of("/\\") + 1);
    processes_.push_back(info);
    return info.pid;
}

bool desktop::open_uri(const std::string& uri) {
    lock l(mutex_);
    event e;
    e.kind = event_kind::open_uri;
    e.text = uri;
    e.flags = open_uri_fails_ ? 1 : 0;
    record(e);
    if (open_uri_fails_) return false;
    // Holds only the addresses that were opened; refused ones are found in the events.
    uris_.push_back(uri);
    return true;
}

// Stands for a program that runs for waited_seconds_ of simulated time. It does not enter the
// process table, so process_running knows nothing of it, and actions due in the meantime run
// before this returns.
std::optional<int> desktop::start_and_wait(const std::string& program, const std::vector<std::string>& arguments) {
    lock l(mutex_);
    event e;
    e.kind = event_kind::start_and_wait;
    e.text = program;
    e.arguments = arguments;
    e.flags = waited_start_fails_ ? 1 : 0;
    e.seconds = waited_start_fails_ ? 0 : waited_seconds_;
    record(e);
    if (waited_start_fails_) return std::nullopt;
    advance(waited_seconds_);  // the caller is held until the program ends
    return waited_exit_code_;
}

steam_client desktop::steam_client_form() {
    lock l(mutex_);
    return steam_;
}

// --- clock ---

double desktop::time_now() {
    lock l(mutex_);
    // Wall time is derived from the one simulated clock, so advance(5) moves both readings by 5.
    return start_wall_time + (monotonic_ - start_monotonic);
}

double desktop::monotonic() {
    lock l(mutex_);
    return monotonic_;
}

// Does not really wait. The event is recorded before the clock moves, so it carries the time at
// which the sleep began.
void desktop::sleep(double seconds) {
    lock l(mutex_);
    event e;
    e.kind = event_kind::sleep;
    e.seconds = seconds;
    record(e);
    // Zero, negative, NaN and infinite lengths are recorded without moving the clock; an infinite
    // target would run everything scheduled and leave the clock at infinity.
    if (seconds > 0 && std::isfinite(seconds)) advance(seconds);
}

std::string desktop::format_local_time(double epoch_seconds, const std::string& format) {
    int offset;
    {
        lock l(mutex_);
        offset = utc_offset_;
    }
    // The offset is added first and the sum split as UTC, so the time zone of the machine has no
    // influence: with an offset of 3600, epoch 0.9 becomes 01:00:00. floor keeps times before 1970
    // right, as -0.5 belongs to second -1 and not 0.
    const auto t = static_cast<std::time_t>(std::floor(epoch_seconds)) + offset;
    std::tm parts{};
#if defined(_WIN32)
    ::gmtime_s(&parts, &t);
#else
    ::gmtime_r(&t, &parts);
#endif
    char buffer[256];
    // strftime returns 0 when the text does not fit the buffer, and the result is then an empty
    // string.
    const std::size_t n = std::strftime(buffer, sizeof buffer, format.c_str(), &parts);
    return std::string(buffer, n);
}

// --- work areas and native title bars ---

void desktop::set_work_areas(std::vector<RECT> areas) {
    lock l(mutex_);
    work_areas_ = std::move(areas);
}

void desktop::set_dwm_unsupported(bool unsupported) {
    lock l(mutex_);
    dwm_unsupported_ = unsupported;
}

std::vector<RECT> desktop::monitor_work_areas() {
    lock l(mutex_);
    return work_areas_;
}

// The toolkit's windows are top-level frames of their own here.
HWND desktop::ancestor(HWND hwnd, UINT) { return hwnd; }

HRESULT desktop::dwm_set_window_attribute(HWND hwnd, DWORD attribute, const void* value, DWORD value_size) {
    lock l(mutex_);
    event e;
    e.kind = event_kind::dwm_attribute;
    e.hwnd = hwnd;
    e.data = attribute;
    // Values of another size are recorded without their content, since only a DWORD can be read
    // here.
    if (value_size == sizeof(DWORD)) e.flags = *static_cast<const DWORD*>(value);
    record(e);
    return dwm_unsupported_ ? E_NOTIMPL : S_OK;
}

// Position and order are only recorded: the stored rectangle and z_order_ stay as they are. The
// one effect is SWP_SHOWWINDOW, which makes the window visible.
bool desktop::set_window_pos(HWND hwnd, HWND insert_after, int x, int y, int, int, UINT flags) {
    lock l(mutex_);
    event e;
    e.kind = event_kind::set_window_pos;
    e.hwnd = hwnd;
    e.flags = flags;
    e.dx = x;
    e.dy = y;
    e.insert_after = insert_after;
    record(e);
    if (hwnd == 0) return false;
    if (flags & SWP_SHOWWINDOW) {
        if (auto it = windows_.find(hwnd); it != windows_.end()) it->second.spec.visible = true;
        // Also kept for handles that did not come from add_window, such as the toolkit's own
        // windows, which have no entry in windows_.
        shown_[hwnd].shown = true;
    }
    return true;
}

// --- showing, extended styles, capture affinity ---

bool desktop::visible_now(HWND hwnd) const {
    // The caller holds the lock. windows_ is asked first because set_window_visible changes only
    // that entry, so shown_ may be behind for a window that is in both.
    if (auto it = windows_.find(hwnd); it != windows_.end()) return it->second.spec.visible;
    auto it = shown_.find(hwnd);
    return it != shown_.end() && it->second.shown;
}

bool desktop::window_minimised(HWND hwnd) const {
    lock l(mutex_);
    auto it = shown_.find(hwnd);
    return it != shown_.end() && it->second.minimised;
}

bool desktop::window_shown(HWND hwnd) const {
    lock l(mutex_);
    return visible_now(hwnd);
}

LONG desktop::ex_style(HWND hwnd) const {
    lock l(mutex_);
    auto it = shown_.find(hwnd);
    return it == shown_.end() ? 0 : it->second.ex_style;
}

// Sets the style from the test's side, without the event that set_window_long records.
void desktop::set_ex_style(HWND hwnd, LONG style) {
    lock l(mutex_);
    shown_[hwnd].ex_style = style;
}

DWORD desktop::display_affinity(HWND hwnd) const {
    lock l(mutex_);
    auto it = shown_.find(hwnd);
    return it == shown_.end() ? WDA_NONE : it->second.affinity;
}

// Returns whether the window was visible before the call, as ShowWindow does, and not whether the
// call worked.
bool desktop::show_window(HWND hwnd, int command) {
    lock l(mutex_);
    event e;
    e.kind = event_kind::show_window;
    e.hwnd = hwnd;
    e.flags = static_cast<DWORD>(command);
    record(e);
    if (hwnd == 0) return false;
    // Has to be read before the state below is changed.
    const bool was_visible = visible_now(hwnd);
    auto& state = shown_[hwnd];
    bool visible = true, activate = false;
    switch (command) {
        case SW_HIDE:
            visible = false;
            if (foreground_ == hwnd) foreground_ = 0;
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            state.minimised = false;
            activate = true;
            break;
        // Activates without restoring: a minimised window stays minimised, unlike with SW_RESTORE.
        case SW_SHOW: activate = true; break;
        case SW_SHOWNOACTIVATE:
        case SW_SHOWNA: break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            state.minimised = true;
            if (command == SW_MINIMIZE && foreground_ == hwnd) foreground_ = 0;  // the next window takes it
            break;
        // A command not listed changes no visibility, foreground or order.
        default: return was_visible;
    }
    state.shown = visible;
    // Only windows of the table may become the foreground or enter z_order_, because find_window
    // expects an entry in windows_ for each handle there.
    if (auto it = windows_.find(hwnd); it != windows_.end()) {
        it->second.spec.visible = visible;
        if (activate) {
            foreground_ = hwnd;
            std::erase(z_order_, hwnd);
            z_order_.insert(z_order_.begin(), hwnd);
        }
    }
    return was_visible;
}

LONG desktop::window_long(HWND hwnd, int index) {
    lock l(mutex_);
    if (hwnd == 0 || index != GWL_EXSTYLE) return 0;
    auto it = shown_.find(hwnd);
    return it == shown_.end() ? 0 : it->second.ex_style;
}

// Returns the style before the change. 0 may mean a refused call or a window that had no style
// yet; the event is recorded either way.
LONG desktop::set_window_long(HWND hwnd, int index, LONG value) {
    lock l(mutex_);
    event e;
    e.kind = event_kind::set_window_long;
    e.hwnd = hwnd;
    // Stored as an unsigned number, so a test has to compare with the same cast: GWL_EXSTYLE, -20,
    // appears as 0xFFFFFFEC.
    e.data = static_cast<DWORD>(index);
    e.flags = static_cast<DWORD>(value);
    record(e);
    if (hwnd == 0 || index != GWL_EXSTYLE) return 0;
    auto& state = shown_[hwnd];
    const LONG previous = state.ex_style;
    state.ex_style = value;
    return previous;
}

bool desktop::set_window_display_affinity(HWND hwnd, DWORD affinity) {
    lock l(mutex_);
    event e;
    e.kind = event_kind::display_affinity;
    e.hwnd = hwnd;
    e.flags = affinity;
    record(e);
    // An unknown value is refused and the earlier affinity stays in force.
    if (hwnd == 0 || (affinity != WDA_NONE && affinity != WDA_MONITOR && affinity != WDA_EXCLUDEFROMCAPTURE)) {
        return false;
    }
    shown_[hwnd].affinity = affinity;
    return true;
}

// --- kill-on-close process groups ---

void desktop::set_job_create_fails(bool fails) {
    lock l(mutex_);
    job_create_fails_ = fails;
}

void desktop::set_job_limit_fails(bool fails) {
    lock l(mutex_);
    job_limit_fails_ = fails;
}

void desktop::set_job_assign_fails(bool fails) {
    lock l(mutex_);
    job_assign_fails_ = fails;
}

DWORD desktop::job_limit_flags(HANDLE handle) const {
    lock l(mutex_);
    auto it = jobs_.find(handle);
    return it == jobs_.end() ? 0 : it->second.limit_flags;
}

std::vector<std::uint32_t> desktop::job_members(HANDLE handle) const {
    lock l(mutex_);
    auto it = jobs_.find(handle);
    return it == jobs_.end() ? std::vector<std::uint32_t>{} : it->second.members;
}

HANDLE desktop::create_job_object() {
    lock l(mutex_);
    // Returns before recording, so job_create events stand only for jobs that came into being.
    if (job_create_fails_) return 0;
    const HANDLE handle = next_job_++;
    jobs_[handle] = job{};
    event e;
    e.kind = event_kind::job_create;
    e.data = static_cast<DWORD>(handle);
    record(e);
    return handle;
}

bool desktop::set_job_limit_flags(HANDLE handle, DWORD limit_flags) {
    lock l(mutex_);
    event e;
    e.kind = event_kind::job_limit;
    e.data = static_cast<DWORD>(handle);
    e.flags = limit_flags;
    record(e);
    auto it = jobs_.find(handle);
    if (it == jobs_.end() || job_limit_fails_) return false;
    // Only stored, for job_limit_flags to read; in this simulation it is terminate_job that ends
    // the members.
    it->second.limit_flags = limit_flags;
    return true;
}

bool desktop::assign_process_to_job(HANDLE handle, std::uint32_t pid) {
    lock l(mutex_);
    event e;
    e.kind = event_kind::job_assign;
    e.data = static_cast<DWORD>(handle);
    e.pid = pid;
    record(e);
    auto it = jobs_.find(handle);
    if (it == jobs_.end() || job_assign_fails_) return false;
    // A process can join only while it is in the table, so one that has already ended is refused.
    const bool running = std::any_of(processes_.begin(), processes_.end(),
                                     [pid](const process_info& p) { return p.pid == pid; });
    if (!running) return false;
    it->second.members.push_back(pid);
    return true;
}

bool desktop::terminate_job(HANDLE handle, UINT exit_code) {
    lock l(mutex_);
    event e;
    e.kind = event_kind::job_terminate;
    e.data = static_cast<DWORD>(handle);
    e.flags = exit_code;
    record(e);
    auto it = jobs_.find(handle);
    if (it == jobs_.end()) return false;
    // remove_process does not touch jobs_, so the list stays whole during the loop. Members end
    // without terminate_process events, and set_process_denied and set_terminate_fails do not
    // spare them.
    for (std::uint32_t pid : it->second.members) remove_process(pid);
    it->second.members.clear();
    return true;
}

std::function<void()> desktop::job_member_setup(HANDLE handle) {
    lock l(mutex_);
    // An unknown job gives an empty function, a known one a function that does nothing, so the
    // caller can tell them apart.
    if (!jobs_.count(handle)) return {};
    return [] {};
}

std::optional<job_start> desktop::start_in_job(HANDLE handle, const std::string& program,
                                               const std::vector<std::string>& arguments,
                                               const std::string& working_directory) {
    const auto pid = start_detached(program, arguments, working_directory);
    if (!pid) return std::nullopt;
    // The program runs even if it could not join, for example with an unknown handle; the second
    // field tells the caller so.
    return job_start{*pid, assign_process_to_job(handle, *pid)};
}

// --- monitor brightness ---

HANDLE desktop::add_physical_monitor(physical_monitor_spec spec) {
    lock l(mutex_);
    const HANDLE handle = next_physical_monitor_++;
    physical_monitors_[handle].spec = spec;
    return handle;
}

void desktop::set_monitor_configuration_missing(bool missing) {
    lock l(mutex_);
    monitor_configuration_missing_ = missing;
}

physical_monitor_state desktop::physical_monitor(HANDLE handle) const {
    lock l(mutex_);
    auto it = physical_monitors_.find(handle);
    return it == physical_monitors_.end() ? physical_monitor_state{} : it->second;
}

std::vector<HANDLE> desktop::physical_monitor_handles() {
    lock l(mutex_);
    if (monitor_configuration_missing_) throw monitor_configuration_error("brightness: the monitor configuration facility is missing");
    std::vector<HANDLE> out;
    for (auto& [handle, state] : physical_monitors_) {
        // Each listing counts as handing the handle out once more. A caller that gives everything
        // back ends with `released` equal to `handed_out`.
        ++state.handed_out;
        out.push_back(handle);
    }
    return out;
}

bool desktop::get_monitor_brightness(HANDLE monitor, DWORD& minimum, DWORD& current, DWORD& maximum) {
    lock l(mutex_);
    auto it = physical_monitors_.find(monitor);
    // On failure the three output values are left untouched.
    if (it == physical_monitors_.end() || !it->second.spec.answers) return false;
    minimum = it->second.spec.minimum;
    current = it->second.spec.current;
    maximum = it->second.spec.maximum;
    return true;
}

bool desktop::set_monitor_brightness(HANDLE monitor, DWORD brightness) {
    lock l(mutex_);
    event e;
    e.kind = event_kind::set_brightness;
    e.data = static_cast<DWORD>(monitor);
    e.flags = brightness;
    record(e);
    auto it = physical_monitors_.find(monitor);
    if (it == physical_monitors_.end()) return false;
    // Keeps each value tried on a known monitor, also when the write is then refused. The value is
    // not limited to the range from minimum to maximum.
    it->second.writes.push_back(brightness);
    if (!it->second.spec.accepts_write) return false;
    it->second.spec.current = brightness;
    return true;
}

bool desktop::destroy_physical_monitor(HANDLE monitor) {
    lock l(mutex_);
    event e;
    e.kind = event_kind::release_monitor;
    e.data = static_cast<DWORD>(monitor);
    record(e);
    auto it = physical_monitors_.find(monitor);
    if (it == physical_monitors_.end()) return false;
    // The monitor stays in the table, so a second release is counted as well and shows as more
    // released than handed out.
    ++it->second.released;
    return true;
}

std::error_code desktop::restrict_to_owner(const std::filesystem::path& file) {
    {
        lock l(mutex_);
        // A default error code lifts the failure. The real call below runs outside the lock, so
        // slow disk work holds up no other thread.
        if (restrict_fails_) return restrict_fails_;
    }
    return portable::restrict_to_owner(file);
}

void desktop::set_restrict_to_owner_fails(std::error_code error) {
    lock l(mutex_);
    restrict_fails_ = error;
}

std::error_code desktop::replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    {
        lock l(mutex_);
        // Noted before the work, so a replace that fails is in the list too. Flushes go into the
        // same list, which lets a test check that a file was flushed before it took the other's
        // place.
        file_steps_.push_back({file_step_kind::replace, from, to});
    }
    return portable::replace_file(from, to);
}

std::error_code desktop::copy_access(const std::filesystem::path& model, const std::filesystem::path& fresh) {
    return portable::copy_access(model, fresh);
}

std::error_code desktop::flush_to_disk(const std::filesystem::path& file_or_folder) {
    {
        lock l(mutex_);
        file_steps_.push_back({file_step_kind::flush, file_or_folder, {}});
    }
    return portable::flush_to_disk(file_or_folder);
}

std::vector<file_step> desktop::file_steps() const {
    lock l(mutex_);
    return file_steps_;
}

std::uint32_t desktop::current_process_id() { return portable::current_process_id(); }

// This process, and the ones in the process table.
bool desktop::process_running(std::uint32_t pid) {
    if (pid == portable::current_process_id()) return true;
    lock l(mutex_);
    return std::any_of(processes_.begin(), processes_.end(), [pid](const process_info& p) { return p.pid == pid; });
}

void desktop::set_start_failure(std::string text) {
    lock l(mutex_);
    // An empty text lets programs start again.
    start_failure_ = std::move(text);
}

void desktop::set_code_signing(bool available, std::string signed_by) {
    lock l(mutex_);
    code_signing_ = available;
    signed_by_ = std::move(signed_by);
}

bool desktop::code_signing_available() {
    lock l(mutex_);
    return code_signing_;
}

bool desktop::verify_code_signature(const std::filesystem::path& file, const std::string& publisher) {
    lock l(mutex_);
    // The file is not opened; the names alone decide. An empty signed_by_ means unsigned, and its
    // own test keeps it from matching an empty publisher.
    const bool passed = code_signing_ && !signed_by_.empty() && signed_by_ == publisher;
    event e;
    e.kind = event_kind::verify_signature;
    e.text = file.string();
    e.arguments = {publisher};
    // Here 1 means passed, the reverse of the clipboard events.
    e.flags = passed ? 1 : 0;
    record(e);
    return passed;
}

// --- a window's monitor ---

void desktop::set_toolkit_window_rects(window_rect_lookup lookup) {
    lock l(mutex_);
    toolkit_rects_ = std::move(lookup);
}

HMONITOR desktop::monitor_from_window(HWND hwnd, DWORD flags) {
    std::optional<RECT> rect;
    std::vector<monitor> all;
    window_rect_lookup lookup;
    {
        lock l(mutex_);
        // A window of the table uses its own rectangle; the toolkit is asked only about handles
        // unknown here.
        if (auto it = windows_.find(hwnd); it != windows_.end()) rect = it->second.spec.rect;
        lookup = toolkit_rects_;
        all = monitors_;
    }
    // Outside the lock: the lookup asks the toolkit, which may call back into the layer.
    if (!rect && lookup) rect = lookup(hwnd);
    if (!rect) return 0;
    return monitor_from_rect(all, *rect, flags);
}

// --- physical pixels ---

std::uintptr_t desktop::enter_physical_pixels() {
    lock l(mutex_);
    ++physical_pixel_scopes_;
    // The scope counter only grows, while the depth falls again on leaving: enter, enter, leave
    // gives 2 scopes and depth 1. A depth of 0 at the end shows that entering and leaving were
    // balanced.
    return static_cast<std::uintptr_t>(++physical_pixels_depth_);
}

void desktop::leave_physical_pixels(std::uintptr_t) {
    lock l(mutex_);
    --physical_pixels_depth_;
}

int desktop::physical_pixel_scopes() const {
    lock l(mutex_);
    return physical_pixel_scopes_;
}

int desktop::physical_pixels_depth() const {
    lock l(mutex_);
    return physical_pixels_depth_;
}

// --- the engine's start ---

void scripted_child::write(std::string bytes) {
    {
        std::lock_guard l(mutex_);
        // Bytes written after the close are dropped, so a reader that was told the output has
        // ended gets nothing more.
        if (closed_) return;
        chunks_.push_back(std::move(bytes));
    }
    arrived_.notify_all();
}

void scripted_child::exit(int code) {
    std::lock_guard l(mutex_);
    // The first code stays, so a later end cannot overwrite it. This does not wake a reader:
    // output ends only with close_output.
    if (!code_) code_ = code;
}

void scripted_child::close_output() {
    {
        std::lock_guard l(mutex_);
        closed_ = true;
    }
    arrived_.notify_all();
}

int scripted_child::terminations() const {
    std::lock_guard l(mutex_);
    return terminations_;
}

// Blocks until bytes arrive or the output is closed, and takes from one chunk at a time. From the
// chunk "hello" a buffer of 3 gets "hel" and the next call "lo", even if more chunks wait.
long scripted_child::read(char* buffer, std::size_t size) {
    std::unique_lock l(mutex_);
    arrived_.wait(l, [this] { return !chunks_.empty() || closed_; });
    // Reached only after the close and with all chunks read, so what was written before the close
    // still arrives. 0 means the end of output.
    if (chunks_.empty()) return 0;
    std::string& next = chunks_.front();
    const std::size_t n = std::min(size, next.size());
    std::memcpy(buffer, next.data(), n);
    next.erase(0, n);
    if (next.empty()) chunks_.pop_front();
    return static_cast<long>(n);
}

std::optional<int> scripted_child::exit_code() {
    std::lock_guard l(mutex_);
    return code_;
}

bool scripted_child::terminate() {
    {
        std::lock_guard l(mutex_);
        // Counts calls made after the child has ended, too.
        ++terminations_;
    }
    finish(1);
    return true;
}

void desktop::set_spawn_script(spawn_script script) {
    lock l(mutex_);
    spawn_script_ = std::move(script);
}

void desktop::set_spawn_fails(std::string error) {
    lock l(mutex_);
    spawn_error_ = std::move(error);
}

std::shared_ptr<scripted_child> desktop::last_spawn() const {
    lock l(mutex_);
    return last_spawn_;
}

piped_spawn desktop::spawn_piped(HANDLE job, const std::string& program, const std::vector<std::string>& arguments,
                                 const std::string& working_directory) {
    lock l(mutex_);
    event e;
    e.kind = event_kind::spawn_piped;
    e.text = program;
    e.arguments = arguments;
    e.folder = working_directory;
    e.data = static_cast<DWORD>(job);
    e.flags = CREATE_NO_WINDOW;
    record(e);
    // The event is already recorded, but no pid is used and no process entered.
    if (!spawn_error_.empty()) return {nullptr, spawn_error_};
    process_info info;
    info.pid = next_pid_++;
    info.executable_path = program;
    const auto slash = program.find_last_of("/\\");
    info.name = slash == std::string::npos ? program : program.substr(slash + 1);
    processes_.push_back(info);
    // Needs the process to be in the table already. If joining fails the child runs on and is told
    // that it is outside the job.
    const bool joined = job != 0 && assign_process_to_job(job, info.pid);
    auto child = std::make_shared<scripted_child>(info.pid, joined);
    for (const auto& chunk : spawn_script_.chunks) child->write(chunk);
    // With a scripted exit code the child is over before the caller sees it, yet its output can
    // still be read. It leaves the table at once and is not entered in spawned_, so remove_process
    // does not finish it a second time. Otherwise it runs until someone ends it.
    if (spawn_script_.exit_code) {
        child->finish(*spawn_script_.exit_code);
        remove_process(info.pid);
    } else {
        spawned_[info.pid] = child;
    }
    last_spawn_ = child;
    return {child, {}};
}

// --- global hotkeys and the minimised test ---

desktop::~desktop() { replaced(); }

// Releases every thread blocked in register_hotkey or get_message, so they can return when this
// desktop goes.
void desktop::replaced() {
    {
        // The hold must be opened first: a held registration keeps the queue's mutex while it
        // waits, so taking that mutex first would block for ever.
        std::lock_guard h(messages_->hold_mutex);
        messages_->hold_closed = true;
    }
    messages_->hold_changed.notify_all();
    {
        std::lock_guard l(messages_->mutex);
        messages_->closed = true;
    }
    messages_->arrived.notify_all();
}

void desktop::set_hotkey_refused(UINT modifiers, UINT vk, bool refused) {
    lock l(mutex_);
    // MOD_NOREPEAT only affects repeated presses and does not make another combination, so it is
    // left out of the key here, when registering and when pressing.
    const std::pair<UINT, UINT> key{modifiers & ~MOD_NOREPEAT, vk};
    if (refused) {
        refused_hotkeys_.insert(key);
    } else {
        refused_hotkeys_.erase(key);
    }
}

void desktop::hold_hotkey_registrations(bool held) {
    {
        std::lock_guard h(messages_->hold_mutex);
        messages_->hold_registrations = held;
    }
    messages_->hold_changed.notify_all();
}

// Lets a test see that a registration has reached the hold. It takes hold_mutex alone, since the
// queue's mutex is taken at that very moment.
int desktop::registrations_held() const {
    std::lock_guard h(messages_->hold_mutex);
    return messages_->registrations_held;
}

bool desktop::register_hotkey(HWND hwnd, int id, UINT modifiers, UINT vk) {
    event e;
    e.kind = event_kind::register_hotkey;
    e.hwnd = hwnd;
    e.data = static_cast<DWORD>(id);
    e.flags = modifiers;
    e.vk = static_cast<BYTE>(vk);
    // Recorded before the hold, so the attempt shows in the events while its thread still waits.
    record(e);
    {
        // A held registration waits outside the desktop's lock but inside the queue's, which
        // PostThreadMessageW takes: the harshest a layer may be. The thread's queue comes once
        // its call is through.
        const DWORD self = current_thread_id();
        std::lock_guard q(messages_->mutex);
        {
            std::unique_lock h(messages_->hold_mutex);
            ++messages_->registrations_held;
            messages_->hold_changed.wait(h, [&] { return !messages_->hold_registrations || messages_->hold_closed; });
            --messages_->registrations_held;
        }
        messages_->queued_threads.insert(self);
    }
    lock l(mutex_);
    const std::pair<UINT, UINT> key{modifiers & ~MOD_NOREPEAT, vk};
    if (refused_hotkeys_.contains(key)) return false;
    for (const auto& [other, combination] : hotkeys_) {
        // Either match refuses. With id 1 on Ctrl+K, neither id 2 on Ctrl+K nor id 1 on Ctrl+L can
        // be registered.
        if (other == id || combination == key) return false;  // already registered
    }
    // hotkeys_ and hotkey_threads_ belong together by index, so each addition or removal has to be
    // made in both.
    hotkeys_.push_back({id, key});
    hotkey_threads_.push_back(current_thread_id());
    return true;
}

bool desktop::press_hotkey(UINT modifiers, UINT vk) {
    int id = 0;
    {
        lock l(mutex_);
        const std::pair<UINT, UINT> key{modifiers & ~MOD_NOREPEAT, vk};
        const auto it = std::find_if(hotkeys_.begin(), hotkeys_.end(), [&](const auto& h) { return h.second == key; });
        if (it == hotkeys_.end()) return false;
        id = it->first;
    }
    // Posted after the desktop's lock is released: a held registration may own the queue's mutex,
    // and waiting for it under the lock would stop all other calls.
    post_message_to_listener(WM_HOTKEY, static_cast<WPARAM>(id));
    return true;
}

// Thread 0 stands for no particular thread: whichever listener looks first takes the message, and
// it waits in the queue if none is there yet.
void desktop::post_message_to_listener(UINT message, WPARAM wparam) { post_thread_message(0, message, wparam, 0); }

bool desktop::post_thread_message(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam) {
    MSG msg;
    msg.message = message;
    msg.wParam = wparam;
    msg.lParam = lparam;
    {
        std::lock_guard l(messages_->mutex);
        // As with PostThreadMessageW, a thread without a queue cannot be reached. It gets one by
        // calling get_message or by getting through the hold in register_hotkey.
        if (thread_id != 0 && !messages_->queued_threads.contains(thread_id)) return false;
        messages_->messages.push_back({msg, thread_id});
    }
    // Wakes all waiters, since a single one might be a thread the message is not for.
    messages_->arrived.notify_all();
    return true;
}

// One listener takes the message out of the queue, so several listening threads need one call
// each.
void desktop::quit_messages() { post_message_to_listener(WM_QUIT, 0); }

std::size_t desktop::messages_pending() const {
    std::lock_guard l(messages_->mutex);
    return messages_->messages.size();
}

int desktop::listeners_waiting() const {
    std::lock_guard l(messages_->mutex);
    return messages_->waiting;
}

std::vector<std::pair<int, std::pair<UINT, UINT>>> desktop::hotkeys() const {
    lock l(mutex_);
    return hotkeys_;
}

// Waits for the next message for this thread or for thread 0 and returns 1, or returns 0 on
// WM_QUIT and when the desktop has been closed. The window and range filters are ignored.
int desktop::get_message(MSG& msg, HWND, UINT, UINT) {
    // Holds the queue, not the desktop: a wait outlives a desktop that is replaced meanwhile.
    const std::shared_ptr<message_queue> queue = messages_;
    const DWORD self = current_thread_id();
    std::unique_lock l(queue->mutex);
    queue->queued_threads.insert(self);
    const auto next_for_me = [&] {
        return std::find_if(queue->messages.begin(), queue->messages.end(),
                            [&](const auto& p) { return p.thread == 0 || p.thread == self; });
    };
    ++queue->waiting;
    // The predicate lets messages already queued be delivered even after the close.
    queue->arrived.wait(l, [&] { return queue->closed || next_for_me() != queue->messages.end(); });
    --queue->waiting;
    const auto found = next_for_me();
    // Reached only after the close. It returns without touching the desktop's own members, as the
    // desktop may be gone by now.
    if (found == queue->messages.end()) return 0;
    msg = found->msg;
    queue->messages.erase(found);
    if (msg.message != WM_QUIT) return 1;
    // Let go before the desktop's lock is taken, so this method does not hold the two together.
    l.unlock();
    lock desktop_lock(mutex_);
    // WM_QUIT ends the thread's listening, so the hotkeys it registered are given back and can be
    // registered again. Going from the end keeps the indexes still to come valid after an erase:
    // with three entries i is 2, 1, 0, and with none the loop does not run.
    for (std::size_t i = hotkeys_.size(); i-- > 0;) {
        if (hotkey_threads_[i] != self) continue;
        hotkeys_.erase(hotkeys_.begin() + static_cast<std::ptrdiff_t>(i));
        hotkey_threads_.erase(hotkey_threads_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return 0;
}

bool desktop::is_iconic(HWND hwnd) { return window_minimised(hwnd); }

}  // namespace platform::fake
