// DDC/CI brightness through the monitor configuration functions of dxva2, loaded on first use:
// a system without the library gets monitor_configuration_error, as the layer promises.
#include "win32/win32_backend.hpp"

namespace platform::win32 {

namespace {

// The Windows PHYSICAL_MONITOR record.
struct physical_monitor {
    ::HANDLE handle;
    // The library fills an array of these records, so the size and order of the fields must match
    // its own layout.
    wchar_t description[128];
};

// The functions are looked up at run time and not linked, so the program also starts where the
// library is missing.
struct dxva2_calls {
    using count_fn = BOOL(WINAPI*)(::HMONITOR, ::DWORD*);
    using monitors_fn = BOOL(WINAPI*)(::HMONITOR, ::DWORD, physical_monitor*);
    using get_fn = BOOL(WINAPI*)(::HANDLE, ::DWORD*, ::DWORD*, ::DWORD*);
    using set_fn = BOOL(WINAPI*)(::HANDLE, ::DWORD);
    using destroy_fn = BOOL(WINAPI*)(::HANDLE);

    count_fn count = nullptr;
    monitors_fn monitors = nullptr;
    get_fn get = nullptr;
    set_fn set = nullptr;
    destroy_fn destroy = nullptr;
};

template <typename F>
F lookup(::HMODULE library, const char* name) {
    // A name the library lacks comes out as a null pointer, which dxva2() checks for.
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
}

// Loaded once and kept for the process: the handles it gives out are only valid while it is.
const dxva2_calls* dxva2() {
    // The static is set up once, even with several threads calling. A failed load is remembered
    // too and not tried again.
    static const dxva2_calls calls = [] {
        dxva2_calls c;
        const ::HMODULE library = ::LoadLibraryW(L"dxva2.dll");
        if (!library) return c;
        c.count = lookup<dxva2_calls::count_fn>(library, "GetNumberOfPhysicalMonitorsFromHMONITOR");
        c.monitors = lookup<dxva2_calls::monitors_fn>(library, "GetPhysicalMonitorsFromHMONITOR");
        c.get = lookup<dxva2_calls::get_fn>(library, "GetMonitorBrightness");
        c.set = lookup<dxva2_calls::set_fn>(library, "SetMonitorBrightness");
        c.destroy = lookup<dxva2_calls::destroy_fn>(library, "DestroyPhysicalMonitor");
        return c;
    }();
    // All or nothing: one missing function counts as a missing library, so callers needn't test
    // single pointers.
    if (!calls.count || !calls.monitors || !calls.get || !calls.set || !calls.destroy) return nullptr;
    return &calls;
}

BOOL CALLBACK collect_hmonitor(::HMONITOR hmonitor, ::HDC, ::LPRECT, ::LPARAM list) {
    // The list is the caller's local vector, passed through the LPARAM; it outlives the callbacks
    // because the enumeration finishes before it returns.
    reinterpret_cast<std::vector<::HMONITOR>*>(list)->push_back(hmonitor);
    return TRUE;
}

}  // namespace

// Goes from each display monitor to the physical ones behind it, which can be several. The caller
// owns the handles and gives each back through destroy_physical_monitor.
std::vector<HANDLE> win32_backend::physical_monitor_handles() {
    const dxva2_calls* calls = dxva2();
    if (!calls) {
        throw monitor_configuration_error("brightness: the monitor configuration functions of dxva2.dll are missing");
    }
    std::vector<::HMONITOR> hmonitors;
    ::EnumDisplayMonitors(nullptr, nullptr, collect_hmonitor, reinterpret_cast<::LPARAM>(&hmonitors));
    std::vector<HANDLE> handles;
    for (::HMONITOR hmonitor : hmonitors) {
        ::DWORD count = 0;
        // A monitor that can't be queried is skipped and the rest still count, so the result may
        // be empty without an error.
        if (!calls->count(hmonitor, &count) || count == 0) continue;
        std::vector<physical_monitor> found(count, physical_monitor{});
        if (!calls->monitors(hmonitor, count, found.data())) continue;
        for (const auto& m : found) handles.push_back(from_handle(m.handle));
    }
    return handles;
}

bool win32_backend::get_monitor_brightness(HANDLE monitor, DWORD& minimum, DWORD& current, DWORD& maximum) {
    const dxva2_calls* calls = dxva2();
    if (!calls) return false;
    ::DWORD low = 0, now = 0, high = 0;
    // Reading into locals leaves the caller's three values untouched on failure.
    if (!calls->get(to_handle(monitor), &low, &now, &high)) return false;
    minimum = low;
    current = now;
    maximum = high;
    return true;
}

bool win32_backend::set_monitor_brightness(HANDLE monitor, DWORD brightness) {
    const dxva2_calls* calls = dxva2();
    // A missing library gives false here, while physical_monitor_handles throws for it.
    return calls && calls->set(to_handle(monitor), brightness) != FALSE;
}

bool win32_backend::destroy_physical_monitor(HANDLE monitor) {
    const dxva2_calls* calls = dxva2();
    return calls && calls->destroy(to_handle(monitor)) != FALSE;
}

}  // namespace platform::win32
