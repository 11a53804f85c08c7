#pragma once
// Reads the travel screen's ready point on the live screen, to check its orange range.
#include <array>
#include <cstdint>

namespace source::utility::colour_checks::output_oranage_tp_pixel {

struct pixel_point {
    int x = 0;
    int y = 0;
};
// The ready point in pixels of a 2560x1440 screen.
inline constexpr pixel_point orange{705, 290};

// Hue (0..179), saturation and value (0..255) of the ready point; prints one line.
std::array<std::uint8_t, 3> get_orange_pixel();

}  // namespace source::utility::colour_checks::output_oranage_tp_pixel
