/*
 * Paints the card as a QImage from two outlines computed for the asked size. The band and the
 * border lines are drawn four times larger and shrunk for smooth edges, while the panel and its
 * glow are made at card size from masks of the inner outline. The cutout renders the same card and
 * pastes it through a hard mask of the outer outline.
 */
#include "rendering/card.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "common/numbers.hpp"
#include "constants/palette.hpp"
#include "rendering/colour.hpp"
#include "rendering/imaging.hpp"

namespace launcher {
namespace {

constexpr int supersample = 4;

outline up(const outline& points) {
    // Adding 0.5 moves a pixel index to the pixel's centre before scaling: 5 becomes 22, the
    // middle of the big pixels 20 to 23 that shrink back into pixel 5.
    outline out;
    out.reserve(points.size());
    for (const QPointF& p : points) out.emplace_back((p.x() + 0.5) * supersample, (p.y() + 0.5) * supersample);
    return out;
}

QColor opaque(rgb_colour c) { return QColor(c.r, c.g, c.b, 255); }

imaging::point_table scaled_table(double factor) {
    // The factor has to stay within 0 to 1 for the product to fit a byte. With 0.5, 255 gives
    // 127.5, which rounds to the even 128.
    imaging::point_table table{};
    for (int v = 0; v < 256; ++v)
        table[static_cast<size_t>(v)] = static_cast<std::uint8_t>(common::round_half_even_int(v * factor));
    return table;
}

}  // namespace

std::pair<outline, outline> _ark_card_outlines(int W, int H) {
    const double L = 5, T = 2, R = W - 7, B = H - 6;
    const double h = H;
    // The top edge runs left to right only while W - 76 lies beyond L + 121 = 126, so W has to
    // exceed 202.
    outline outer{
        {L, T + 18},          {L + 18, T},         {L + 115, T},        {L + 121, T + 7},     {W - 76.0, T + 7},
        {W - 73.0, T + 12},   {W - 58.0, T + 12},  {W - 55.0, T + 7},   {W - 19.0, T + 7},    {R, T + 19},
        {R, h * 0.292},       {R - 4, h * 0.3},    {R - 4, h * 0.513},  {R, h * 0.521},       {R, B - 19},
        {R - 19, B},          {L + 17, B},         {L, B - 16},         {L, h * 0.819},       {L + 5, h * 0.807},
        {L + 5, h * 0.397},   {L, h * 0.385},
    };
    const double iL = 20, iT = 20, iR = W - 20, iB = H - 20;
    const double step_x = iL + (iR - iL) * 0.277;
    outline inner{
        {iL, iT + 20},        {iL + 14, iT + 6},   {step_x, iT + 6},    {step_x + 5, iT},     {iR - 18, iT},
        {iR, iT + 17},        {iR, h * 0.221},     {iR - 5, h * 0.235}, {iR - 5, h * 0.312},  {iR, h * 0.326},
        {iR, iB - 17},        {iR - 17, iB},       {iL + 74, iB},       {iL + 69, iB - 5},    {iL + 52, iB - 5},
        {iL + 47, iB},        {iL + 12, iB},       {iL, iB - 12},       {iL, h * 0.629},      {iL + 4, h * 0.618},
        {iL + 4, h * 0.49},   {iL, h * 0.479},
    };
    return {std::move(outer), std::move(inner)};
}

// Depth 1 gives 1, depth 7 gives 0.5 to the power 1.4, about 0.38, and depth 13 gives 0. The max
// keeps pow from a negative base, which would yield NaN.
double _ark_glow_strength(double depth) { return std::pow(std::max(0.0, 1.0 - (depth - 1.0) / 12.0), 1.4); }

std::optional<QImage> _render_ark_card(int width, int height, std::string_view bg_hex) {
    if (!imaging::image_library_available()) return std::nullopt;
    const palette_colours& p = palette();
    const auto [outer, inner] = _ark_card_outlines(width, height);
    const int big_w = width * supersample, big_h = height * supersample;

    // Band at 4x.
    QImage big = imaging::rgba_image(big_w, big_h, parse_colour(bg_hex));
    {
        // The inner scope ends the painter before the image is read for resizing.
        QPainter painter(&big);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(opaque(parse_colour(p.ARK_CARD_FRAME)));
        const outline band = up(outer);
        painter.drawPolygon(QPolygonF(QList<QPointF>(band.begin(), band.end())));
    }
    QImage img = imaging::resize_lanczos(big, width, height);

    // The two border lines on their own transparent layer, soft under bright.
    QImage line = imaging::transparent_image(big_w, big_h);
    {
        QPainter painter(&line);
        painter.setRenderHint(QPainter::Antialiasing);
        const outline closed = up(inner);
        const QPolygonF polygon(QList<QPointF>(closed.begin(), closed.end()));
        // Pens of 12 and 4 big pixels become lines of 3 and 1 card pixels.
        for (const auto& [colour, pen_width] : {std::pair{p.ARK_CARD_LINE_SOFT, supersample * 3.0},
                                                std::pair{p.ARK_CARD_LINE, double(supersample)}}) {
            QPen pen(opaque(parse_colour(colour)), pen_width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPolygon(polygon);
        }
    }
    imaging::composite_over(img, imaging::resize_lanczos(line, width, height));

    // Distance layers inside the border, at card size.
    QImage border = imaging::grey_mask(width, height);
    imaging::fill_polygon(border, inner);
    std::array<QImage, 14> rings;
    // Each 3x3 minimum strips one more pixel from the edge, so rings[k] holds the pixels deeper
    // than k.
    rings[0] = imaging::minimum_3x3(border);
    for (size_t k = 1; k < rings.size(); ++k) rings[k] = imaging::minimum_3x3(rings[k - 1]);

    QImage glow = imaging::apply_table(rings[0], scaled_table(_ark_glow_strength(1)));
    for (int depth = 2; depth <= 14; ++depth) {
        // A pixel at depth d lies in the first d rings and loses each drop up to its own: at depth
        // 3, s1 - (s1 - s2) - (s2 - s3) leaves s3, apart from rounding.
        const double drop = _ark_glow_strength(depth - 1) - _ark_glow_strength(depth);
        glow = imaging::subtract(glow, imaging::apply_table(rings[static_cast<size_t>(depth - 1)], scaled_table(drop)));
    }
    const QImage panel = imaging::blend_through(imaging::rgba_image(width, height, parse_colour(p.ARK_CARD_FILL)),
                                                imaging::rgba_image(width, height, parse_colour(p.ARK_CARD_GLOW)), glow);
    imaging::paste_through(img, panel, rings[0]);
    return img;
}

std::optional<QImage> _ark_card_cutout(int w, int h) {
    // With the band's own colour as background, the smoothed outer edge blends into the same
    // colour and leaves no fringe.
    const std::optional<QImage> card = _render_ark_card(w, h, palette().ARK_CARD_FRAME);
    if (!card) return std::nullopt;
    QImage inside = imaging::grey_mask(w, h);
    imaging::fill_polygon(inside, _ark_card_outlines(w, h).first);
    QImage cut = imaging::rgba_image(w, h, parse_colour(palette().ARK_HUD_OUTSIDE));
    imaging::paste_through(cut, *card, inside);
    return cut;
}

}  // namespace launcher
