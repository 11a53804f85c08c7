#pragma once
// The main window's tribe-panel frame: its geometry (the one source of the frame's shape for
// the renderer, the layout and the resize edges), the glow tables and the rendering.
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <QImage>
#include <QPointF>

#include "constants/fonts_and_sizes.hpp"
#include "rendering/colour.hpp"

namespace launcher {

struct hud_box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Window pixels, real numbers, nothing clamped; in this order.
struct hud_geometry {
    std::vector<QPointF> outer;    // 36 points, clockwise, up the left side first
    std::vector<QPointF> inner;    // 16 points
    std::vector<QPointF> tab;      // 6 points
    double buttons_x = 0;          // left edge of the leftmost navigation slot
    double buttons_y = 0;
    hud_box content;               // the page area
    std::vector<QPointF> winbtns;  // top-left of close, maximize, minimize
    QPointF status;                // top-left of the status pill
    QPointF brand;                 // anchor of the brand text
    hud_box frame_box;             // bounding box of outer
    // The cut-off corners of outer, each from its side to the top or bottom: nw, ne, sw, se.
    std::array<std::pair<QPointF, QPointF>, 4> chamfers;
};

hud_geometry _ark_hud_geometry(int W, int H, int n_buttons, double margin = 6, double top = ARK_HUD_TOP);

using glow_table = std::array<std::uint8_t, 256>;

// The middle row of the calibration edge (columns 0 to 50 white) after the frame's blur.
std::array<std::uint8_t, 100> _ark_hud_calibration_row();
// (lut_in, lut_out): blurred mask value to glow strength inside and outside the inner line.
// Built on the first call and kept for the run; a failed build keeps nothing.
const std::pair<glow_table, glow_table>& _ark_hud_glow_luts();

// One colour per window row from top to bottom, halves to even.
std::vector<rgb_colour> _ark_hud_band_ramp(rgb_colour top, rgb_colour bottom, int H);

// The whole W x H background of the borderless main window, every pixel opaque; empty without
// the image library.
std::optional<QImage> _render_ark_hud(int W, int H, int n_buttons);

namespace testing {
bool hud_luts_built();
void forget_hud_luts();  // back to the state at start, for the tests of the first build
}  // namespace testing

}  // namespace launcher
