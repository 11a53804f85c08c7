#pragma once
// The image layer under the renderers. Colour images are straight-alpha RGBA QImages
// (Format_RGBA8888: bytes R, G, B, A), masks are 8-bit grey QImages (Format_Grayscale8);
// OpenCV works on the same pixels without a copy. Masks are drawn without antialiasing: every
// pixel is 0 or 255.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include <QImage>
#include <QPointF>

#include "rendering/colour.hpp"

namespace launcher::imaging {

// Whether the renderers may draw at all; false only when a test switches it off.
bool image_library_available();

using point_list = std::vector<QPointF>;
using point_table = std::array<std::uint8_t, 256>;

QImage rgba_image(int width, int height, rgb_colour colour, int alpha = 255);
QImage transparent_image(int width, int height);
QImage grey_mask(int width, int height, std::uint8_t value = 0);

// Hard-edged mask drawing with value 255. Polygon coordinates are rounded half to even.
void fill_polygon(QImage& mask, const point_list& points);
void draw_closed_line(QImage& mask, const point_list& points);  // 1 px, first point again at the end
// Boxes include both corners, so they reach one pixel past (x1 - 1, y1 - 1).
void fill_rounded_box(QImage& mask, int x0, int y0, int x1, int y1, int radius);
void fill_ellipse_box(QImage& mask, int x0, int y0, int x1, int y1);

// Gaussian blur whose radius is the standard deviation; edges reflect. One blur for every glow.
QImage gaussian_blur(const QImage& image, double radius);
QImage minimum_3x3(const QImage& mask);
QImage apply_table(const QImage& mask, const point_table& table);
QImage subtract(const QImage& a, const QImage& b);  // a - b, floored at 0
QImage multiply(const QImage& a, const QImage& b);  // a * b / 255
QImage lighter(const QImage& a, const QImage& b);   // per-pixel maximum

// Each channel, alpha included: x * m / 255 + base * (255 - m) / 255.
void paste_through(QImage& base, const QImage& x, const QImage& mask);
// A new image: over * m / 255 + under * (255 - m) / 255, per channel.
QImage blend_through(const QImage& under, const QImage& over, const QImage& mask);
// Source-over compositing of straight-alpha images.
void composite_over(QImage& base, const QImage& top);

// Lanczos-3 on premultiplied alpha; the window widens with the reduction factor.
QImage resize_lanczos(const QImage& image, int width, int height);
// Mean of each factor x factor block, colours weighted by alpha.
QImage reduce_by_mean(const QImage& image, int factor);

QImage mirror_left_right(const QImage& image);
QImage mirror_top_bottom(const QImage& image);
QImage rotate_180(const QImage& image);
QImage crop(const QImage& image, int x0, int y0, int x1, int y1);  // x1, y1 exclusive

// Straight channels of one pixel of an RGBA image.
struct rgba {
    int r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const rgba&, const rgba&) = default;
};
rgba pixel_at(const QImage& image, int x, int y);

namespace testing {
// Switches the renderers' availability test for the tests of the empty result.
void set_image_library_available(bool available);
// The next blur throws, once, as a failing image operation would.
void fail_next_blur();
}  // namespace testing

}  // namespace launcher::imaging
