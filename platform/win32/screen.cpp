// Monitors and their work areas through EnumDisplayMonitors, and region capture by BitBlt.
#include "win32/win32_backend.hpp"

#include <algorithm>

namespace platform::win32 {

namespace {

struct display_monitor {
    ::RECT area;
    ::RECT work;
    bool primary;
};

BOOL CALLBACK collect_monitor(::HMONITOR hmonitor, ::HDC, ::LPRECT, ::LPARAM list) {
    ::MONITORINFO info{};
    info.cbSize = sizeof info;
    if (::GetMonitorInfoW(hmonitor, &info)) {
        reinterpret_cast<std::vector<display_monitor>*>(list)->push_back(
            {info.rcMonitor, info.rcWork, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    }
    return TRUE;
}

// In the order Windows reports them, the primary moved to the front.
std::vector<display_monitor> display_monitors() {
    std::vector<display_monitor> list;
    ::EnumDisplayMonitors(nullptr, nullptr, collect_monitor, reinterpret_cast<::LPARAM>(&list));
    std::stable_partition(list.begin(), list.end(), [](const display_monitor& m) { return m.primary; });
    return list;
}

// A screen device context for one capture.
struct screen_dc {
    screen_dc() : dc(::GetDC(nullptr)) {}
    ~screen_dc() {
        if (dc) ::ReleaseDC(nullptr, dc);
    }
    screen_dc(const screen_dc&) = delete;
    screen_dc& operator=(const screen_dc&) = delete;
    ::HDC dc;
};

struct memory_dc {
    explicit memory_dc(::HDC like) : dc(::CreateCompatibleDC(like)) {}
    ~memory_dc() {
        if (dc) ::DeleteDC(dc);
    }
    memory_dc(const memory_dc&) = delete;
    memory_dc& operator=(const memory_dc&) = delete;
    ::HDC dc;
};

struct gdi_bitmap {
    ~gdi_bitmap() {
        if (bitmap) ::DeleteObject(bitmap);
    }
    ::HBITMAP bitmap = nullptr;
};

// Puts the bitmap into the device context for the scope and the previous one back after it.
struct selection {
    selection(::HDC d, ::HGDIOBJ object) : dc(d), previous(::SelectObject(d, object)) {}
    ~selection() {
        if (previous) ::SelectObject(dc, previous);
    }
    selection(const selection&) = delete;
    selection& operator=(const selection&) = delete;
    ::HDC dc;
    ::HGDIOBJ previous;
};

}  // namespace

std::vector<monitor> win32_backend::monitors() {
    std::vector<monitor> out;
    for (const auto& m : display_monitors()) {
        out.push_back({m.area.left, m.area.top, m.area.right - m.area.left, m.area.bottom - m.area.top});
    }
    return out;
}

std::vector<RECT> win32_backend::monitor_work_areas() {
    std::vector<RECT> out;
    for (const auto& m : display_monitors()) out.push_back(RECT{m.work.left, m.work.top, m.work.right, m.work.bottom});
    return out;
}

image win32_backend::capture_region(int left, int top, int width, int height) {
    // BitBlt copies black from outside the screen without failing: the bounds are ours to check.
    const long long screen_left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    const long long screen_top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    const long long screen_right = screen_left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const long long screen_bottom = screen_top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (left < screen_left || top < screen_top || static_cast<long long>(left) + width > screen_right ||
        static_cast<long long>(top) + height > screen_bottom) {
        throw capture_error("capture: the rectangle " + std::to_string(width) + "x" + std::to_string(height) + " at (" +
                            std::to_string(left) + ", " + std::to_string(top) + ") leaves the virtual screen");
    }

    screen_dc screen;
    if (!screen.dc) throw capture_error("capture: GetDC of the screen failed");
    memory_dc memory(screen.dc);
    if (!memory.dc) throw capture_error("capture: CreateCompatibleDC failed");

    ::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    gdi_bitmap dib;
    dib.bitmap = ::CreateDIBSection(screen.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib.bitmap || !bits) throw capture_error("capture: CreateDIBSection failed");

    {
        selection selected(memory.dc, dib.bitmap);
        if (!selected.previous) throw capture_error("capture: SelectObject failed");
        if (!::BitBlt(memory.dc, 0, 0, width, height, screen.dc, left, top, SRCCOPY)) {
            throw capture_error("capture: BitBlt failed (error " + std::to_string(::GetLastError()) + ")");
        }
        ::GdiFlush();
    }

    image out(width, height);
    const auto* source = static_cast<const std::uint8_t*>(bits);
    std::copy(source, source + out.bgra.size(), out.bgra.begin());
    for (std::size_t i = 3; i < out.bgra.size(); i += 4) out.bgra[i] = 255;
    return out;
}

// --- a window's monitor ---

HMONITOR win32_backend::monitor_from_window(HWND hwnd, DWORD flags) {
    const ::HWND native = to_hwnd(hwnd);
    if (!::IsWindow(native)) return 0;
    const ::HMONITOR found = ::MonitorFromWindow(native, flags);
    if (found == nullptr) return 0;
    ::MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!::GetMonitorInfoW(found, &info)) return 0;
    // The layer numbers monitors in the order of monitors(): the primary first.
    const auto all = display_monitors();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (::EqualRect(&all[i].area, &info.rcMonitor)) return i + 1;
    }
    return 0;
}

}  // namespace platform::win32
