/*
 * Paints each shape on a canvas four times as wide and high, then shrinks it so that the edges
 * come out smooth. _get_card_corners looks in its cache first; on a miss it parses both colours
 * and has draw_corner_tiles paint one corner and flip it into the other three. _render_pill draws
 * anew on each call.
 */
#include "rendering/corners_and_pills.hpp"

#include <map>
#include <tuple>

#include <QPainter>

#include "rendering/colour.hpp"
#include "rendering/imaging.hpp"

namespace launcher {
namespace {

using corner_key = std::tuple<int, std::string, std::string>;

// Never cleared: the cards show these images for the whole run.
std::map<corner_key, std::optional<corner_tiles>>& _CARD_CORNER_CACHE() {
    static std::map<corner_key, std::optional<corner_tiles>> cache;
    return cache;
}

QColor opaque(rgb_colour c) { return QColor(c.r, c.g, c.b, 255); }

// The canvas holds the top-left quarter of each circle, which is one corner. For radius 8 it is 32
// x 32, the border circle has radius 32 about (32, 32) and the hole radius 28, so the ring is 4 px
// wide there and 1 px after the reduction.
corner_tiles draw_corner_tiles(int radius, rgb_colour bg, rgb_colour border) {
    const int size = radius * 4;
    QImage big = imaging::rgba_image(size, size, bg);
    {
        QPainter painter(&big);
        painter.setCompositionMode(QPainter::CompositionMode_Source);  // draw replaces, never blends
        painter.setPen(Qt::NoPen);
        painter.setBrush(opaque(border));
        painter.drawEllipse(QRectF(0, 0, 2.0 * size, 2.0 * size));
        // Erases because of the Source mode set above; with normal blending a transparent brush
        // would leave the tile filled with the border colour.
        painter.setBrush(QColor(0, 0, 0, 0));
        painter.drawEllipse(QRectF(4, 4, 2.0 * size - 8, 2.0 * size - 8));
    }
    const QImage top_left = imaging::resize_lanczos(big, radius, radius);
    return {top_left, imaging::mirror_left_right(top_left), imaging::mirror_top_bottom(top_left),
            imaging::rotate_180(top_left)};
}

}  // namespace

std::optional<corner_tiles> _get_card_corners(int radius, const std::string& bg_hex, const std::string& border_hex) {
    auto& cache = _CARD_CORNER_CACHE();
    const corner_key key{radius, bg_hex, border_hex};
    // A hit is answered before the library check, so an entry, empty or not, outlives a later
    // change of availability.
    if (const auto found = cache.find(key); found != cache.end()) return found->second;
    if (!imaging::image_library_available()) return cache.emplace(key, std::nullopt).first->second;
    const rgb_colour bg = parse_colour(bg_hex);
    const rgb_colour border = parse_colour(border_hex);
    return cache.emplace(key, draw_corner_tiles(radius, bg, border)).first->second;
}

std::optional<QImage> _render_pill(int width, int height, std::string_view color_hex) {
    if (!imaging::image_library_available()) return std::nullopt;
    const rgb_colour colour = parse_colour(color_hex);
    QImage big = imaging::transparent_image(4 * width, 4 * height);
    {
        QPainter painter(&big);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setPen(Qt::NoPen);
        painter.setBrush(opaque(colour));
        // Half the enlarged height, which makes the ends half circles: height 20 gives 40.
        const double r = (4 * height) / 2;
        // The box from (0, 0) to (4w - 1, 4h - 1), both included.
        painter.drawRoundedRect(QRectF(0, 0, 4.0 * width, 4.0 * height), r, r);
    }
    return imaging::resize_lanczos(big, width, height);
}

namespace testing {
std::size_t card_corner_cache_size() { return _CARD_CORNER_CACHE().size(); }
void clear_card_corner_cache() { _CARD_CORNER_CACHE().clear(); }
}  // namespace testing

}  // namespace launcher
