// The free functions of the layer: each forwards to the installed backend.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>

#include "platform/platform.hpp"
#include "platform/utf.hpp"
#include "src/monitor_pick.hpp"

namespace platform {
namespace {

std::mutex install_mutex;
std::shared_ptr<backend> installed;
std::atomic<backend*> active{nullptr};

std::string lower_ascii(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

std::shared_ptr<backend> install(std::shared_ptr<backend> next) {
    std::lock_guard lock(install_mutex);
    std::swap(installed, next);
    active.store(installed.get());
    if (next && next != installed) next->replaced();
    return next;
}

backend& current() {
    if (auto* b = active.load()) return *b;
    std::lock_guard lock(install_mutex);
    if (!installed) {
        installed = make_default_backend();
        active.store(installed.get());
    }
    return *installed;
}

std::shared_ptr<backend> current_owner() {
    current();
    std::lock_guard lock(install_mutex);
    return installed;
}

// windows
BOOL EnumWindows(const WNDENUMPROC& callback, LPARAM lparam) {
    for (HWND h : current().top_level_windows()) {
        if (!callback(h, lparam)) return FALSE_;
    }
    return TRUE_;
}
BOOL IsWindow(HWND hwnd) { return current().is_window(hwnd) ? TRUE_ : FALSE_; }
BOOL IsWindowVisible(HWND hwnd) { return current().is_window_visible(hwnd) ? TRUE_ : FALSE_; }
int GetWindowTextLengthW(HWND hwnd) { return static_cast<int>(current().window_title(hwnd).size()); }
int GetWindowTextW(HWND hwnd, char16_t* buffer, int max_count) {
    if (buffer == nullptr || max_count <= 0) return 0;
    const std::u16string title = current().window_title(hwnd);
    const int n = std::min<int>(static_cast<int>(title.size()), max_count - 1);
    std::copy_n(title.data(), n, buffer);
    buffer[n] = u'\0';
    return n;
}
BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    if (rect == nullptr) return FALSE_;
    const auto r = current().window_rect(hwnd);
    if (!r) return FALSE_;
    *rect = *r;
    return TRUE_;
}
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* process_id) {
    return current().window_thread_process(hwnd, process_id);
}
BOOL SetForegroundWindow(HWND hwnd) { return current().set_foreground_window(hwnd) ? TRUE_ : FALSE_; }
HWND GetForegroundWindow() { return current().foreground_window(); }
BOOL SetProcessDPIAware() { return current().set_process_dpi_aware() ? TRUE_ : FALSE_; }
std::string window_title_utf8(HWND hwnd) { return utf16_to_utf8(current().window_title(hwnd)); }
HWND FindWindowW(const char16_t* class_name, const char16_t* window_name) {
    if (class_name != nullptr || window_name == nullptr) return 0;
    return current().find_window(std::u16string(window_name));
}

// input
BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return current().post_message(hwnd, msg, wparam, lparam) ? TRUE_ : FALSE_;
}
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return current().send_message(hwnd, msg, wparam, lparam);
}
LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags, UINT timeout_ms,
                            DWORD_PTR* result) {
    return current().send_message_timeout(hwnd, msg, wparam, lparam, flags, timeout_ms, result);
}
void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extra_info) { current().key_event(vk, scan, flags, extra_info); }
UINT SendInput(UINT count, const INPUT* inputs, int record_size) {
    if (inputs == nullptr || record_size != static_cast<int>(sizeof(INPUT))) return 0;
    return current().send_input(count, inputs, record_size);
}
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra_info) {
    current().mouse_event(flags, dx, dy, data, extra_info);
}
SHORT VkKeyScanA(char ch) { return current().vk_key_scan(ch); }
UINT MapVirtualKeyW(UINT code, UINT map_type) { return current().map_virtual_key(code, map_type); }
HKL LoadKeyboardLayoutW(const char16_t* layout_id, UINT flags) {
    if (layout_id == nullptr) return 0;
    return current().load_keyboard_layout(std::u16string(layout_id), flags);
}
HKL GetKeyboardLayout(DWORD thread_id) { return current().keyboard_layout(thread_id); }
DWORD GetCurrentThreadId() { return current().current_thread_id(); }

// screen
std::vector<monitor> monitors() { return current().monitors(); }
std::optional<monitor> bounding_box(const std::vector<monitor>& list) {
    if (list.empty()) return std::nullopt;
    int left = list[0].left, top = list[0].top;
    int right = list[0].left + list[0].width, bottom = list[0].top + list[0].height;
    for (const auto& m : list) {
        left = std::min(left, m.left);
        top = std::min(top, m.top);
        right = std::max(right, m.left + m.width);
        bottom = std::max(bottom, m.top + m.height);
    }
    return monitor{left, top, right - left, bottom - top};
}
std::optional<monitor> monitor_at(int index) {
    const auto all = current().monitors();
    if (index < 0 || all.empty()) return std::nullopt;
    if (index == 0) return bounding_box(all);
    if (static_cast<std::size_t>(index) > all.size()) return std::nullopt;
    return all[static_cast<std::size_t>(index) - 1];
}
image capture_region(int left, int top, int width, int height) {
    if (width <= 0 || height <= 0) throw capture_error("capture: empty rectangle");
    return current().capture_region(left, top, width, height);
}

void image::fill(std::uint8_t b, std::uint8_t g, std::uint8_t r) { fill_rect(0, 0, width, height, b, g, r); }
void image::fill_rect(int x, int y, int w, int h, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(width, x + w), y1 = std::min(height, y + h);
    for (int yy = y0; yy < y1; ++yy) {
        for (int xx = x0; xx < x1; ++xx) {
            auto* p = pixel(xx, yy);
            p[0] = b; p[1] = g; p[2] = r; p[3] = 255;
        }
    }
}

// clipboard
bool set_clipboard_text(const std::string& utf8) { return current().set_clipboard_text(utf8); }
std::optional<std::string> get_clipboard_text() { return current().clipboard_text(); }
bool empty_clipboard() { return current().empty_clipboard(); }

// processes
std::vector<process_info> list_processes() { return current().processes(); }
std::vector<process_info> find_processes_by_name(const std::string& name) {
    const std::string wanted = lower_ascii(name);
    std::vector<process_info> out;
    for (auto& p : current().processes()) {
        if (lower_ascii(p.name) == wanted) out.push_back(std::move(p));
    }
    return out;
}
namespace {
thread_local process_error last_error = process_error::none;
}
process_error last_process_error() { return last_error; }
void set_last_process_error(process_error error) { last_error = error; }
std::optional<std::string> process_executable_path(std::uint32_t pid) {
    last_error = process_error::none;
    auto path = current().process_executable_path(pid);
    if (!path && last_error == process_error::none) last_error = process_error::other;
    return path;
}
bool terminate_process(std::uint32_t pid, std::uint32_t exit_code) {
    last_error = process_error::none;
    const bool done = current().terminate_process(pid, exit_code);
    if (!done && last_error == process_error::none) last_error = process_error::other;
    return done;
}
namespace {
thread_local std::string start_error;
}
std::string last_start_error() { return start_error; }
void set_last_start_error(std::string text) { start_error = std::move(text); }
std::optional<std::uint32_t> start_detached(const std::string& program, const std::vector<std::string>& arguments,
                                            const std::string& working_directory) {
    start_error.clear();
    auto pid = current().start_detached(program, arguments, working_directory);
    if (!pid && start_error.empty()) start_error = "the program could not be started";
    if (pid) start_error.clear();
    return pid;
}
bool open_uri(const std::string& uri) { return current().open_uri(uri); }
std::optional<int> start_and_wait(const std::string& program, const std::vector<std::string>& arguments) {
    return current().start_and_wait(program, arguments);
}
steam_client steam_client_form() { return current().steam_client_form(); }

// clock
double time_now() { return current().time_now(); }
double monotonic() { return current().monotonic(); }
void sleep(double seconds) { current().sleep(seconds); }
std::string format_local_time(double epoch_seconds, const std::string& format) {
    return current().format_local_time(epoch_seconds, format);
}

// monitors' work areas
namespace {

RECT monitor_rect(const monitor& m) { return RECT{m.left, m.top, m.left + m.width, m.top + m.height}; }

long long overlap_area(const RECT& a, const RECT& b) {
    const long long w = std::min<long long>(a.right, b.right) - std::max<long long>(a.left, b.left);
    const long long h = std::min<long long>(a.bottom, b.bottom) - std::max<long long>(a.top, b.top);
    return (w > 0 && h > 0) ? w * h : 0;
}

long long squared_gap(const RECT& a, const RECT& b) {
    const long long dx = std::max<long long>({0, static_cast<long long>(b.left) - a.right, static_cast<long long>(a.left) - b.right});
    const long long dy = std::max<long long>({0, static_cast<long long>(b.top) - a.bottom, static_cast<long long>(a.top) - b.bottom});
    return dx * dx + dy * dy;
}

}  // namespace

HMONITOR monitor_from_rect(const std::vector<monitor>& all, const RECT& rect, DWORD flags) {
    if (all.empty()) return 0;
    std::size_t best = 0;
    long long best_area = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const long long area = overlap_area(rect, monitor_rect(all[i]));
        if (area > best_area) {
            best_area = area;
            best = i;
        }
    }
    if (best_area > 0) return best + 1;
    if (flags == MONITOR_DEFAULTTOPRIMARY) return 1;
    if (flags != MONITOR_DEFAULTTONEAREST) return 0;
    long long best_gap = squared_gap(rect, monitor_rect(all[0]));
    for (std::size_t i = 1; i < all.size(); ++i) {
        const long long gap = squared_gap(rect, monitor_rect(all[i]));
        if (gap < best_gap) {
            best_gap = gap;
            best = i;
        }
    }
    return best + 1;
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
    if (rect == nullptr) return 0;
    return monitor_from_rect(current().monitors(), *rect, flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) { return current().monitor_from_window(hwnd, flags); }

BOOL GetMonitorInfoW(HMONITOR hmonitor, MONITORINFO* info) {
    if (info == nullptr || info->cbSize != sizeof(MONITORINFO) || hmonitor == 0) return FALSE_;
    const auto all = current().monitors();
    if (hmonitor > all.size()) return FALSE_;
    const std::size_t i = hmonitor - 1;
    const auto areas = current().monitor_work_areas();
    info->rcMonitor = monitor_rect(all[i]);
    info->rcWork = i < areas.size() ? areas[i] : info->rcMonitor;
    info->dwFlags = i == 0 ? MONITORINFOF_PRIMARY : 0;
    return TRUE_;
}

// native title bars
HWND GetAncestor(HWND hwnd, UINT flags) { return current().ancestor(hwnd, flags); }
HRESULT DwmSetWindowAttribute(HWND hwnd, DWORD attribute, const void* value, DWORD value_size) {
    if (value == nullptr) return E_NOTIMPL;
    return current().dwm_set_window_attribute(hwnd, attribute, value, value_size);
}
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
    return current().set_window_pos(hwnd, insert_after, x, y, cx, cy, flags) ? TRUE_ : FALSE_;
}

// showing, extended styles and capture exclusion
BOOL ShowWindow(HWND hwnd, int command) { return current().show_window(hwnd, command) ? TRUE_ : FALSE_; }
LONG GetWindowLongW(HWND hwnd, int index) { return current().window_long(hwnd, index); }
LONG SetWindowLongW(HWND hwnd, int index, LONG value) { return current().set_window_long(hwnd, index, value); }
BOOL SetWindowDisplayAffinity(HWND hwnd, DWORD affinity) {
    return current().set_window_display_affinity(hwnd, affinity) ? TRUE_ : FALSE_;
}

// kill-on-close process groups
HANDLE CreateJobObjectW() { return current().create_job_object(); }
BOOL SetInformationJobObject(HANDLE job, int info_class, const void* info, DWORD info_size) {
    if (job == 0 || info == nullptr || info_class != JobObjectExtendedLimitInformation ||
        info_size != sizeof(JOBOBJECT_EXTENDED_LIMIT_INFORMATION)) {
        return FALSE_;
    }
    const auto* limits = static_cast<const JOBOBJECT_EXTENDED_LIMIT_INFORMATION*>(info);
    return current().set_job_limit_flags(job, limits->BasicLimitInformation.LimitFlags) ? TRUE_ : FALSE_;
}
BOOL AssignProcessToJobObject(HANDLE job, std::uint32_t pid) {
    if (job == 0 || pid == 0) return FALSE_;
    return current().assign_process_to_job(job, pid) ? TRUE_ : FALSE_;
}
BOOL TerminateJobObject(HANDLE job, UINT exit_code) {
    if (job == 0) return FALSE_;
    return current().terminate_job(job, exit_code) ? TRUE_ : FALSE_;
}
std::function<void()> job_member_setup(HANDLE job) {
    if (job == 0) return {};
    return current().job_member_setup(job);
}
std::optional<job_start> start_in_job(HANDLE job, const std::string& program, const std::vector<std::string>& arguments,
                                      const std::string& working_directory) {
    if (job == 0) {
        const auto pid = current().start_detached(program, arguments, working_directory);
        if (!pid) return std::nullopt;
        return job_start{*pid, false};
    }
    return current().start_in_job(job, program, arguments, working_directory);
}

// monitor brightness over DDC/CI
std::vector<HANDLE> enum_physical_monitor_handles() { return current().physical_monitor_handles(); }
BOOL GetMonitorBrightness(HANDLE monitor, DWORD* minimum, DWORD* current_value, DWORD* maximum) {
    if (minimum == nullptr || current_value == nullptr || maximum == nullptr) return FALSE_;
    return current().get_monitor_brightness(monitor, *minimum, *current_value, *maximum) ? TRUE_ : FALSE_;
}
BOOL SetMonitorBrightness(HANDLE monitor, DWORD brightness) {
    return current().set_monitor_brightness(monitor, brightness) ? TRUE_ : FALSE_;
}
BOOL DestroyPhysicalMonitor(HANDLE monitor) { return current().destroy_physical_monitor(monitor) ? TRUE_ : FALSE_; }

// standard streams
void ensure_standard_streams() { current().ensure_standard_streams(); }

// whole-file writes
std::error_code restrict_to_owner(const std::filesystem::path& file) { return current().restrict_to_owner(file); }
std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    return current().replace_file(from, to);
}
std::error_code copy_access(const std::filesystem::path& model, const std::filesystem::path& fresh) {
    return current().copy_access(model, fresh);
}
std::error_code flush_to_disk(const std::filesystem::path& file_or_folder) {
    return current().flush_to_disk(file_or_folder);
}
std::uint32_t current_process_id() { return current().current_process_id(); }
bool process_running(std::uint32_t pid) { return current().process_running(pid); }

// code signing
bool code_signing_available() { return current().code_signing_available(); }
bool verify_code_signature(const std::filesystem::path& file, const std::string& publisher) {
    if (publisher.empty()) return false;
    return current().verify_code_signature(file, publisher);
}
// physical pixels
physical_pixels_scope::physical_pixels_scope() : previous_(current().enter_physical_pixels()) {}
physical_pixels_scope::~physical_pixels_scope() { current().leave_physical_pixels(previous_); }
// the engine's start, the global hotkeys and the minimised test
piped_spawn spawn_piped(HANDLE job, const std::string& program, const std::vector<std::string>& arguments,
                        const std::string& working_directory) {
    return current().spawn_piped(job, program, arguments, working_directory);
}
// The listener's calls hold their backend: a test may install a fresh one meanwhile.
BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT vk) {
    const auto held = current_owner();
    return held->register_hotkey(hwnd, id, modifiers, vk) ? TRUE_ : FALSE_;
}
BOOL GetMessageW(MSG* msg, HWND hwnd, UINT first, UINT last) {
    if (msg == nullptr) return -1;
    const auto held = current_owner();
    return held->get_message(*msg, hwnd, first, last);
}
BOOL PostThreadMessageW(DWORD thread_id, UINT msg, WPARAM wparam, LPARAM lparam) {
    const auto held = current_owner();
    return held->post_thread_message(thread_id, msg, wparam, lparam) ? TRUE_ : FALSE_;
}
BOOL IsIconic(HWND hwnd) { return hwnd != 0 && current().is_iconic(hwnd) ? TRUE_ : FALSE_; }

}  // namespace platform
