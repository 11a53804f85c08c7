#pragma once
// Reads the travel screen's ready point on the live screen, to check its orange range.
#include <array>
#include <cstdint>
#include <string>

namespace source::utility::colour_checks::output_oranage_tp_pixel {

struct pixel_point {
    int x = 0;
    int y = 0;
};
// The ready point in pixels of a 2560x1440 screen.
inline constexpr pixel_point orange{705, 290};

// "[  5 178 255]": the three values in brackets, each right-aligned to the widest, one blank
// between; the printed line and the /colour_checks reply both show the pixel so.
std::string triple_text(const std::array<std::uint8_t, 3>& values);

// Hue (0..179), saturation and value (0..255) of the ready point; prints one line.
std::array<std::uint8_t, 3> get_orange_pixel();

}  // namespace source::utility::colour_checks::output_oranage_tp_pixel
