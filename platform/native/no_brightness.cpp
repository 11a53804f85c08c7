// Built when libddcutil's headers are missing: the facility cannot be reached.
#include "native/posix_backend.hpp"
#include "platform/brightness.hpp"

namespace platform::native {

std::vector<HANDLE> posix_backend::physical_monitor_handles() {
    throw monitor_configuration_error("brightness: this build has no DDC/CI support (libddcutil was not found)");
}
bool posix_backend::get_monitor_brightness(HANDLE, DWORD&, DWORD&, DWORD&) { return false; }
bool posix_backend::set_monitor_brightness(HANDLE, DWORD) { return false; }
bool posix_backend::destroy_physical_monitor(HANDLE) { return false; }

}  // namespace platform::native
