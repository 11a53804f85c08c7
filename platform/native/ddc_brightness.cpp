// Brightness over DDC/CI through libddcutil. The library is loaded on the first call only:
// it probes the I2C buses when it starts, which programs that never touch brightness (the
// engine) should not pay for.
#include <dlfcn.h>

#include <ddcutil_c_api.h>

#include "native/posix_backend.hpp"
#include "platform/brightness.hpp"

namespace platform::native {
namespace {

constexpr DDCA_Vcp_Feature_Code brightness_feature = 0x10;

// Taking the pointer types from the header with decltype keeps the signatures in step with it, and
// since decltype evaluates nothing, the program needs no link-time dependency on the library.
struct ddcutil_api {
    decltype(&ddca_get_display_info_list2) get_display_info_list2 = nullptr;
    decltype(&ddca_free_display_info_list) free_display_info_list = nullptr;
    decltype(&ddca_open_display2) open_display2 = nullptr;
    decltype(&ddca_close_display) close_display = nullptr;
    decltype(&ddca_get_non_table_vcp_value) get_non_table_vcp_value = nullptr;
    decltype(&ddca_set_non_table_vcp_value) set_non_table_vcp_value = nullptr;
    // One missing function makes the whole table unusable, so callers test only the table pointer
    // and not each slot.
    bool complete() const {
        return get_display_info_list2 && free_display_info_list && open_display2 && close_display &&
               get_non_table_vcp_value && set_non_table_vcp_value;
    }
};

// F is deduced from the slot, so the cast yields that slot's own type. A name the library lacks
// leaves the slot null, which complete() detects.
template <typename F>
void bind(void* library, const char* name, F& slot) {
    slot = reinterpret_cast<F>(::dlsym(library, name));
}

// Loaded once for the process and never unloaded; nullptr when the library is missing.
const ddcutil_api* api() {
    // The initialiser runs once even when several threads call first, and its result is kept,
    // nullptr included: a failed load is not tried again.
    static const ddcutil_api* loaded = [] () -> const ddcutil_api* {
        // RTLD_NOW makes unresolved symbols fail here, where the fallback can still act, instead
        // of at a later call.
        void* library = ::dlopen("libddcutil.so.4", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) library = ::dlopen("libddcutil.so", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return nullptr;
        static ddcutil_api table;
        bind(library, "ddca_get_display_info_list2", table.get_display_info_list2);
        bind(library, "ddca_free_display_info_list", table.free_display_info_list);
        bind(library, "ddca_open_display2", table.open_display2);
        bind(library, "ddca_close_display", table.close_display);
        bind(library, "ddca_get_non_table_vcp_value", table.get_non_table_vcp_value);
        bind(library, "ddca_set_non_table_vcp_value", table.set_non_table_vcp_value);
        return table.complete() ? &table : nullptr;
    }();
    return loaded;
}

DDCA_Display_Handle as_display(HANDLE monitor) { return reinterpret_cast<DDCA_Display_Handle>(monitor); }

}  // namespace

// A library that cannot be loaded throws, while a failed listing gives an empty result. The
// returned handles stay open until each is passed to destroy_physical_monitor.
std::vector<HANDLE> posix_backend::physical_monitor_handles() {
    const ddcutil_api* ddc = api();
    if (ddc == nullptr) throw monitor_configuration_error("brightness: libddcutil cannot be loaded");
    std::vector<HANDLE> handles;
    DDCA_Display_Info_List* list = nullptr;
    if (ddc->get_display_info_list2(false, &list) != 0 || list == nullptr) return handles;
    for (int i = 0; i < list->ct; ++i) {
        DDCA_Display_Handle display = nullptr;
        // A display that does not open is skipped, so the result can be shorter than the list.
        if (ddc->open_display2(list->info[i].dref, true, &display) == 0 && display != nullptr) {
            handles.push_back(reinterpret_cast<HANDLE>(display));
        }
    }
    ddc->free_display_info_list(list);
    return handles;
}

bool posix_backend::get_monitor_brightness(HANDLE monitor, DWORD& minimum, DWORD& current, DWORD& maximum) {
    const ddcutil_api* ddc = api();
    if (ddc == nullptr || monitor == 0) return false;
    DDCA_Non_Table_Vcp_Value value{};
    if (ddc->get_non_table_vcp_value(as_display(monitor), brightness_feature, &value) != 0) return false;
    minimum = 0;  // continuous VCP features start at 0
    // The value arrives as a high and a low byte: sh 0x01 and sl 0x2C give 256 + 44 = 300.
    current = static_cast<DWORD>(value.sh) << 8 | value.sl;
    maximum = static_cast<DWORD>(value.mh) << 8 | value.ml;
    return true;
}

bool posix_backend::set_monitor_brightness(HANDLE monitor, DWORD brightness) {
    const ddcutil_api* ddc = api();
    // Only two bytes are sent, so a larger number would lose its upper bits: 0x10032 would set
    // 0x32, which is 50.
    if (ddc == nullptr || monitor == 0 || brightness > 0xFFFF) return false;
    return ddc->set_non_table_vcp_value(as_display(monitor), brightness_feature, static_cast<std::uint8_t>(brightness >> 8),
                                        static_cast<std::uint8_t>(brightness & 0xFF)) == 0;
}

// Ends the life of a handle from physical_monitor_handles; it must not be used after this
// succeeds.
bool posix_backend::destroy_physical_monitor(HANDLE monitor) {
    const ddcutil_api* ddc = api();
    if (ddc == nullptr || monitor == 0) return false;
    return ddc->close_display(as_display(monitor)) == 0;
}

}  // namespace platform::native
