#pragma once
// Antialiased shapes the smoothed polygons cannot give: the four corner tiles that round a
// plain card frame, and pills (rectangles with half-circle ends) on full transparency. Both
// are drawn at 4 times the size and reduced with the Lanczos resampler.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <QImage>

namespace launcher {

using corner_tiles = std::array<QImage, 4>;  // top-left, top-right, bottom-left, bottom-right

// radius x radius tiles: bg_hex outside the arc, a 1 px ring of border_hex on it, transparent
// inside. Cached for the run by the exact (radius, bg_hex, border_hex), the empty result
// (image library missing) too; a colour that does not parse throws and caches nothing.
std::optional<corner_tiles> _get_card_corners(int radius, const std::string& bg_hex, const std::string& border_hex);

// A width x height pill of color_hex, fully opaque, on transparency; not cached.
std::optional<QImage> _render_pill(int width, int height, std::string_view color_hex);

namespace testing {
std::size_t card_corner_cache_size();
void clear_card_corner_cache();  // so a test can ask again for colours an earlier one used
}

}  // namespace launcher
