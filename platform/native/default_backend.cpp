/*
 * Chooses the backend at run time: an X11 one when it is built in and DISPLAY leads to a desktop,
 * otherwise the plain POSIX one. The strict factory reports failure as desktop_unreachable, which
 * the default factory turns into the fallback.
 */
#include <cstdlib>

#include "native/posix_backend.hpp"
#if defined(QV_HAVE_X11)
#include "x11/x11_backend.hpp"
#endif

namespace platform {

std::unique_ptr<backend> make_desktop_backend() {
#if defined(QV_HAVE_X11)
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        throw desktop_unreachable("no desktop to reach: DISPLAY is not set (start the game's X session first)");
    }
    try {
        return std::make_unique<x11::x11_backend>();
    } catch (const desktop_unreachable& e) {
        throw desktop_unreachable(std::string("no desktop to reach: ") + e.what());
    }
#else
    throw desktop_unreachable("no desktop to reach: this build has no desktop backend");
#endif
}

std::unique_ptr<backend> make_default_backend() {
    try {
        // Other exception types pass through to the caller.
        return make_desktop_backend();
    } catch (const desktop_unreachable&) {
        return std::make_unique<native::posix_backend>();
    }
}

}  // namespace platform
