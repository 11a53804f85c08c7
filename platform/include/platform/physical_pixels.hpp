#pragma once
// Window rectangles and screen grabs in physical pixels, whatever the display scaling, for the
// calling thread while the scope lives: the launcher then measures the game window in the same
// pixels as the engine, which is physical-pixel aware for its whole process. Windows switches
// the thread to per-monitor awareness and back; X11, the desktop-less backend and the fake
// are in physical pixels already.
#include <cstdint>

namespace platform {

class physical_pixels_scope {
public:
    physical_pixels_scope();
    ~physical_pixels_scope();
    physical_pixels_scope(const physical_pixels_scope&) = delete;
    physical_pixels_scope& operator=(const physical_pixels_scope&) = delete;

private:
    std::uintptr_t previous_ = 0;
};

}  // namespace platform
