// On Windows the desktop is always there: both defaults are the Windows backend.
#include "win32/win32_backend.hpp"

namespace platform {

std::unique_ptr<backend> make_desktop_backend() { return std::make_unique<win32::win32_backend>(); }

std::unique_ptr<backend> make_default_backend() { return make_desktop_backend(); }

}  // namespace platform
