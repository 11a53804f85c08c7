/*
 * Turns a window size and a button count into the frame's points and then into one finished
 * background image. _ark_hud_geometry is pure arithmetic; _render_ark_hud rasterises its polygons
 * into masks and stacks band, outer glow, soft strokes, panel and sharp line in that order. The
 * glow reads its strength from a blurred mask: _ark_hud_calibration_row blurs a known straight
 * edge, build_table inverts that profile into a distance from the line, and _ark_hud_glow_luts
 * holds both tables for later renderings.
 */
#include "rendering/hud.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QPainter>
#include <QPolygonF>

#include "common/numbers.hpp"
#include "constants/palette.hpp"
#include "rendering/imaging.hpp"

namespace launcher {
namespace {

using points = std::vector<QPointF>;

std::optional<std::pair<glow_table, glow_table>>& _ark_hud_luts() {
    static std::optional<std::pair<glow_table, glow_table>> luts;
    return luts;
}

points shifted(const points& in, double dx, double dy) {
    points out;
    out.reserve(in.size());
    for (const QPointF& p : in) out.emplace_back(p.x() + dx, p.y() + dy);
    return out;
}

// Falls from 1 at d = 1 to 0 at d = 17. The clamp matters beyond that, where a negative base with
// a fractional power would give NaN. At d = 9 the base is 0.5, so power 1.5 gives about 0.354,
// stored as 90 of 255.
double strength(double d, double power) { return std::pow(std::max(0.0, 1.0 - (d - 1.0) / 16.0), power); }

// Inverts the blurred edge: for each mask value v it finds the distance d from column 50, the last
// white one, whose sample is nearest to v, and stores the strength at that distance. Inside the
// samples run from column 49 down to 2, outside from 51 up to 98, so the index stays within the
// row.
glow_table build_table(const std::array<std::uint8_t, 100>& row, bool inside) {
    const int line = row[50];
    const double power = inside ? 1.5 : 1.4;
    glow_table table{};
    for (int v = 0; v < 256; ++v) {
        int best_d = 1, best_gap = 1 << 30;
        for (int d = 1; d <= 48; ++d) {
            const int value = row[static_cast<size_t>(inside ? 50 - d : 50 + d)];
            const int gap = std::abs(value - v);
            // The strict comparison keeps the smallest d on a tie, so a value from the flat end of
            // the profile counts as the nearest column that reaches it.
            if (gap < best_gap) best_gap = gap, best_d = d;
        }
        // Values belonging to the other side of the line are given distance 1, which is full
        // strength, 255.
        const bool own_side = inside ? v >= line : v < line;
        const double d = own_side ? best_d : 1.0;
        table[static_cast<size_t>(v)] = static_cast<std::uint8_t>(common::round_half_even_int(255.0 * strength(d, power)));
    }
    return table;
}

QImage poly_mask(int W, int H, const points& pts) {
    QImage mask = imaging::grey_mask(W, H);
    imaging::fill_polygon(mask, pts);
    return mask;
}

// The closed stroke drawn at s times the size, reduced by premultiplied s x s means.
QImage line_layer(int W, int H, int s, const points& pts, const std::string& colour, double width) {
    // The width is in enlarged pixels: with s = 2 a width of 2 becomes a stroke of 1 px after the
    // reduction.
    QImage big = imaging::transparent_image(W * s, H * s);
    {
        QPainter painter(&big);
        painter.setRenderHint(QPainter::Antialiasing);
        const rgb_colour c = parse_colour(colour);
        painter.setPen(QPen(QColor(c.r, c.g, c.b, 255), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        QPolygonF polygon;
        // The half moves a point from a pixel's index to its centre, so strokes line up with the
        // masks, whose points are pixel indices. With s = 2, x = 10 becomes 21, the middle of the
        // enlarged pixels 20 and 21.
        for (const QPointF& p : pts) polygon << QPointF((p.x() + 0.5) * s, (p.y() + 0.5) * s);
        painter.drawPolygon(polygon);
    }
    return imaging::reduce_by_mean(big, s);
}

}  // namespace

// Steps 1 to 10 work in frame coordinates, with (0, 0) at the frame's top-left corner; step 11
// adds margin and top to reach window coordinates. Points added in the earlier steps must
// therefore leave the offset out.
hud_geometry _ark_hud_geometry(int W, int H, int n_buttons, double margin, double top) {
    // 1. Frame and tab.
    const double fw = W - 2 * margin;
    const double fh = H - top - margin;
    const double cx = fw / 2;
    const double span = n_buttons * ARK_BTN_SIZE + (n_buttons - 1) * ARK_BTN_GAP;
    // tab_top and tab_bot are half widths about cx, not heights. For a span of 400 they are 256
    // and 280; with fw = 988 the tab's foot then runs from tl = 214 to tr = 774.
    const double tab_top = span / 2 + 56;
    const double tab_bot = tab_top + 24;
    const double tl = cx - tab_bot, tr = cx + tab_bot;

    // 2. The left dip, for the status pill.
    const double sec = tl - 32;
    const double s1 = 32 + sec * 0.135, s2 = 32 + sec * 0.52;
    const double pw = STATUS_PILL_SIZE.first, ph = STATUS_PILL_SIZE.second;
    const double dipl_c = (s1 + s2 + 9) / 2;
    // The dip takes its proportional width or what the pill needs, whichever is larger. Its slopes
    // use 8 and 9 px, the 17 here, so the floor from l1 + 8 to l2 is at least pw + 4 wide.
    const double halfl = std::max((s2 + 9 - s1) / 2, (pw + 17) / 2 + 2);
    const double l1 = dipl_c - halfl, l2 = dipl_c + halfl - 9;

    // 3. The left half of the top.
    const points left_half{
        {0, fh * 0.618}, {7, fh * 0.618 - 7}, {7, fh * 0.208 + 7}, {0, fh * 0.208},
        {0, 64},         {32, 26},            {l1, 26},            {l1 + 8, 37},
        {l2, 37},        {l2 + 9, 26},        {tl, 26},            {cx - tab_top, 0},
    };

    // 4. The right dip, for the window buttons.
    const double bw = ARK_WINBTN_SIZE().first, bh = ARK_WINBTN_SIZE().second;
    const double gap = 5;
    const double row_w = ARK_WINBTN_COUNT * bw + (ARK_WINBTN_COUNT - 1) * gap;
    const double dip_c = (s1 + s2 + 9) / 2;
    // Unlike on the left, the row is measured against the opening at y = 26, from r1 to r2 + 9,
    // which is at least row_w + 2 wide.
    const double half = std::max((s2 + 9 - s1) / 2, row_w / 2 + 1);
    const double r1 = dip_c - half, r2 = dip_c + half - 9;

    // 5. The right half: the left one mirrored, its dip laid out anew.
    points mirrored;
    // Walking backwards keeps the outline clockwise: the left half climbs to the tab, its mirror
    // image descends from it.
    for (auto p = left_half.rbegin(); p != left_half.rend(); ++p) mirrored.emplace_back(fw - p->x(), p->y());
    // Finds the mirrored dip by its floor height. The exact comparison holds because mirroring
    // copies y unchanged, so this 37 must match the one in left_half; without a match the indices
    // used for the erase below would be out of range.
    size_t first_floor = mirrored.size(), last_floor = 0;
    for (size_t i = 0; i < mirrored.size(); ++i)
        if (mirrored[i].y() == 37) first_floor = std::min(first_floor, i), last_floor = i;
    const points right_dip{{fw - (r2 + 9), 26}, {fw - r2, 37}, {fw - (r1 + 8), 37}, {fw - r1, 26}};
    // Removes four points, the two floor points and the shoulder on either side of them. In the
    // 12-point half the floor is at 3 and 4, so 2 to 5 go and right_dip takes their place.
    mirrored.erase(mirrored.begin() + static_cast<std::ptrdiff_t>(first_floor - 1),
                   mirrored.begin() + static_cast<std::ptrdiff_t>(last_floor + 2));
    mirrored.insert(mirrored.begin() + static_cast<std::ptrdiff_t>(first_floor - 1), right_dip.begin(), right_dip.end());

    // 6.-8. The top, then the bottom from right to left.
    points outer = left_half;
    outer.insert(outer.end(), mirrored.begin(), mirrored.end());
    const points bottom{
        {fw, fh - 41},                  {fw - 23, fh},                {fw - fw * 0.046, fh},
        {fw - fw * 0.053, fh - 14},     {fw - fw * 0.231, fh - 14},   {fw - fw * 0.2385, fh},
        {fw * 0.2385, fh},              {fw * 0.231, fh - 14},        {fw * 0.053, fh - 14},
        {fw * 0.046, fh},               {23, fh},                     {0, fh - 41},
    };
    outer.insert(outer.end(), bottom.begin(), bottom.end());

    // 9. The inner line.
    const double dl = tl + 62, dr = fw - tl - 62, bl = dl - 2, br = fw - dl + 2;
    const points inner{
        {27, 68},           {39, 53},           {dl - 12, 53},       {dl, 68},
        {dr, 68},           {dr + 12, 53},      {fw - 39, 53},       {fw - 27, 68},
        {fw - 27, fh - 69}, {fw - 42, fh - 43}, {br + 6, fh - 43},   {br, fh - 51},
        {bl, fh - 51},      {bl - 6, fh - 43},  {42, fh - 43},       {27, fh - 69},
    };

    // 10. The tab.
    const points tab{{tl, 26}, {cx - tab_top, 0}, {cx + tab_top, 0}, {tr, 26}, {tr, 68}, {tl, 68}};

    // 11. Window coordinates.
    hud_geometry g;
    g.outer = shifted(outer, margin, top);
    g.inner = shifted(inner, margin, top);
    g.tab = shifted(tab, margin, top);
    g.buttons_x = margin + cx - span / 2;
    g.buttons_y = top + 13;
    // The page area keeps 17 px from the inner line, whose sides are at 27, its lowered top at 68
    // and its raised bottom at fh - 51.
    g.content = {margin + 27 + 17, top + 68 + 17, margin + fw - 27 - 17, top + fh - 51 - 17};
    // dip_c was measured from the left edge like its twin, so it is mirrored here.
    const double dip_mid = margin + fw - dip_c;
    const double mid_k = (ARK_WINBTN_COUNT - 1) / 2.0;
    // Slots are laid out from right to left: with three buttons mid_k is 1, so k = 0 sits one slot
    // right of the middle. Subtracting bh stands the buttons on the dip's floor at y = 37.
    for (int k = 0; k < ARK_WINBTN_COUNT; ++k) g.winbtns.emplace_back(dip_mid + (mid_k - k) * (bw + gap) - bw / 2, top + 37 - bh);
    g.status = {margin + dipl_c - pw / 2, top + 37 - ph};
    // Halfway between the inner line's raised bottom, fh - 51, and the frame's lower edge.
    g.brand = {margin + cx, top + fh - 25.5};
    g.frame_box = {margin, top, margin + fw, top + fh};
    const auto at = [&](double x, double y) { return QPointF(margin + x, top + y); };
    // Repeats the corner points of outer, so a change to the 64, 32, 26, 41 or 23 there has to be
    // made here too.
    g.chamfers = {std::pair{at(0, 64), at(32, 26)}, std::pair{at(fw, 64), at(fw - 32, 26)},
                  std::pair{at(0, fh - 41), at(23, fh)}, std::pair{at(fw, fh - 41), at(fw - 23, fh)}};
    return g;
}

std::array<std::uint8_t, 100> _ark_hud_calibration_row() {
    QImage edge = imaging::grey_mask(100, 3);
    for (int y = 0; y < 3; ++y) std::fill_n(edge.scanLine(y), 51, std::uint8_t{255});
    const QImage blurred = imaging::gaussian_blur(edge, ARK_HUD_BLUR);
    std::array<std::uint8_t, 100> row{};
    std::copy_n(blurred.constScanLine(1), 100, row.begin());
    return row;
}

// The row is computed before the optional is filled, so an exception from the blur leaves it empty
// and the next call tries again. The returned reference is good until forget_hud_luts is called.
const std::pair<glow_table, glow_table>& _ark_hud_glow_luts() {
    auto& luts = _ark_hud_luts();
    if (!luts) {
        const auto row = _ark_hud_calibration_row();
        luts.emplace(build_table(row, true), build_table(row, false));
    }
    return *luts;
}

std::vector<rgb_colour> _ark_hud_band_ramp(rgb_colour top, rgb_colour bottom, int H) {
    std::vector<rgb_colour> ramp;
    ramp.reserve(static_cast<size_t>(std::max(0, H)));
    // At least 1, so a single row divides by 1 and gets the top colour. From 0 to 5 over 11 rows,
    // row 1 is 0.5 and becomes 0, row 3 is 1.5 and becomes 2.
    const double divisor = std::max(1, H - 1);
    const auto at = [divisor](int a, int b, int y) {
        return static_cast<int>(common::round_half_even_int(a + (b - a) * y / divisor));
    };
    for (int y = 0; y < H; ++y) ramp.push_back({at(top.r, bottom.r, y), at(top.g, bottom.g, y), at(top.b, bottom.b, y)});
    return ramp;
}

std::optional<QImage> _render_ark_hud(int W, int H, int n_buttons) {
    if (!imaging::image_library_available()) return std::nullopt;
    const palette_colours& p = palette();
    const hud_geometry g = _ark_hud_geometry(W, H, n_buttons);

    const QImage outer_m = poly_mask(W, H, g.outer);
    const QImage inner_m = poly_mask(W, H, g.inner);
    QImage line_m = imaging::grey_mask(W, H);
    imaging::draw_closed_line(line_m, g.inner);
    // The filled polygon includes its own outline, so taking the line away leaves the strict
    // interior.
    const QImage inside_m = imaging::subtract(inner_m, line_m);
    const auto& [lut_in, lut_out] = _ark_hud_glow_luts();
    // Must use the radius of the calibration row; with another one the tables would translate mask
    // values into wrong distances.
    const QImage blurred = imaging::gaussian_blur(inner_m, ARK_HUD_BLUR);

    QImage img = imaging::rgba_image(W, H, parse_colour(p.ARK_HUD_OUTSIDE));

    // The band's gradient follows the window's rows.
    const auto ramp = _ark_hud_band_ramp(parse_colour(p.ARK_HUD_BAND), parse_colour(p.ARK_HUD_BAND_LOW), H);
    QImage band(W, H, QImage::Format_RGBA8888);
    for (int y = 0; y < H; ++y) {
        const rgb_colour c = ramp[static_cast<size_t>(y)];
        std::uint8_t* row = band.scanLine(y);
        for (int x = 0; x < W; ++x) row[4 * x] = c.r, row[4 * x + 1] = c.g, row[4 * x + 2] = c.b, row[4 * x + 3] = 255;
    }
    imaging::paste_through(img, band, outer_m);

    // The outer glow, confined to the band and the inner line.
    const QImage out_alpha = imaging::multiply(imaging::lighter(imaging::apply_table(blurred, lut_out), line_m),
                                               imaging::subtract(outer_m, inside_m));
    imaging::paste_through(img, imaging::rgba_image(W, H, parse_colour(p.ARK_HUD_GLOW_OUT)), out_alpha);

    constexpr int s = 2;
    imaging::composite_over(img, line_layer(W, H, s, g.outer, p.ARK_HUD_OUTLINE, s));
    imaging::composite_over(img, line_layer(W, H, s, g.inner, p.ARK_HUD_LINE_SOFT, s * 3));

    const QImage panel = imaging::blend_through(imaging::rgba_image(W, H, parse_colour(p.BG_MAIN)),
                                                imaging::rgba_image(W, H, parse_colour(p.ARK_HUD_GLOW_IN)),
                                                imaging::apply_table(blurred, lut_in));
    // Pasted after the soft stroke, so it covers the half of that stroke that falls inside; the
    // sharp line follows last because the panel would cut into it as well.
    imaging::paste_through(img, panel, inside_m);
    imaging::composite_over(img, line_layer(W, H, s, g.inner, p.ARK_HUD_LINE, s));
    return img;
}

namespace testing {
bool hud_luts_built() { return _ark_hud_luts().has_value(); }
void forget_hud_luts() { _ark_hud_luts().reset(); }
}  // namespace testing

}  // namespace launcher
