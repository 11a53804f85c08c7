// The main window's frame: geometry, glow tables and rendering.
#include <gtest/gtest.h>

#include <cmath>

#include "constants/palette.hpp"
#include "render_shots.hpp"
#include "rendering/hud.hpp"
#include "rendering/imaging.hpp"

namespace {

using namespace launcher;
using imaging::pixel_at;
using imaging::rgba;
using launcher_test::opaque;

// Checks the window frame in three stages: the computed geometry, the tables that turn blur values
// into glow strength, and the finished picture. The geometry tests are pure arithmetic on a width,
// a height and a button count, while the table tests work on one calibration row and two lookup
// tables that are kept between calls. The pixel tests share a single 1360 by 870 render made once
// for their fixture, so they may only read it. Coordinates are compared within 1e-9 because they
// come out of floating point sums.
void expect_point(const QPointF& p, double x, double y) {
    EXPECT_NEAR(p.x(), x, 1e-9);
    EXPECT_NEAR(p.y(), y, 1e-9);
}

// Expected values are window coordinates. Many are written as a frame-local number plus the
// frame's offset, 6 across and 4 down, so that they can be traced: the tab top at local 308
// becomes 674 - 308 + 6 = 372.
TEST(HudGeometry, ExampleWindow1360x870) {
    const hud_geometry g = _ark_hud_geometry(1360, 870, 9);
    EXPECT_DOUBLE_EQ(g.buttons_x, 428);
    EXPECT_DOUBLE_EQ(g.buttons_y, 17);
    EXPECT_DOUBLE_EQ(g.content.x0, 50);
    EXPECT_DOUBLE_EQ(g.content.y0, 89);
    EXPECT_DOUBLE_EQ(g.content.x1, 1310);
    EXPECT_DOUBLE_EQ(g.content.y1, 796);
    expect_point(g.status, 101.025, 17);
    ASSERT_EQ(g.winbtns.size(), 3u);
    expect_point(g.winbtns[0], 1237.975, 8);
    expect_point(g.winbtns[1], 1198.975, 8);
    expect_point(g.winbtns[2], 1159.975, 8);
    expect_point(g.brand, 680, 838.5);
    EXPECT_DOUBLE_EQ(g.frame_box.x0, 6);
    EXPECT_DOUBLE_EQ(g.frame_box.y0, 4);
    EXPECT_DOUBLE_EQ(g.frame_box.x1, 1354);
    EXPECT_DOUBLE_EQ(g.frame_box.y1, 864);
    expect_point(g.outer[0], 6, 535.48);
    expect_point(g.inner[0], 33, 72);
    // Frame-local tab: tl 342, tr 1006, tab_top 308 around cx 674.
    expect_point(g.tab[0], 342 + 6, 30);
    expect_point(g.tab[1], 674 - 308 + 6, 4);
    expect_point(g.tab[3], 1006 + 6, 30);
    // Left dip at the traced half-width 64.175 around 138.025; the right one mirrors it.
    expect_point(g.outer[6], 138.025 - 64.175 + 6, 30);
    expect_point(g.outer[8], 138.025 + 64.175 - 9 + 6, 41);
    // Points 0 to 23 pair up as i and 23 - i across the vertical middle. With the offset of 6
    // removed, the two x values of a pair add up to the frame width, 1360 - 12 = 1348. The other
    // points of the outline are not part of this pairing.
    for (size_t i = 0; i < 24; ++i) {
        EXPECT_NEAR(g.outer[i].x() - 6, 1348 - (g.outer[23 - i].x() - 6), 1e-9) << i;
        EXPECT_NEAR(g.outer[i].y(), g.outer[23 - i].y(), 1e-9) << i;
    }
}

// At this size the traced half-width 56.475 gives an opening of 112.95. That is enough for the
// left dip, which needs 107, but short of the 114 the button row needs, so the right dip opens to
// 1206.075 - 1092.075 = 114 and the two dips are no longer mirror images.
TEST(HudGeometry, MinimumWindowWidensOnlyTheRightDip) {
    const hud_geometry g = _ark_hud_geometry(1280, 750, 9);
    expect_point(g.outer[14], 1092.075, 30);
    expect_point(g.outer[15], 1101.075, 41);
    expect_point(g.outer[16], 1198.075, 41);
    expect_point(g.outer[17], 1206.075, 30);
    // The left dip keeps its traced half-width 56.475.
    const double dipl_c = g.status.x() - 6 + 43;
    expect_point(g.outer[6], dipl_c - 56.475 + 6, 30);
    EXPECT_GE(g.outer[9].x() + 0 - g.outer[6].x() + 0, 107 - 1e-9);  // opening >= pill + 21
    EXPECT_GE(g.outer[17].x() - g.outer[14].x(), 114 - 1e-9);        // opening >= button row + 2
}

TEST(HudGeometry, CountsAndInnerSymmetryAtEverySize) {
    // The sizes include one far below the minimum window, 300 by 200 with three buttons, so the
    // point counts must hold even where the shapes have little room. Code that indexes these
    // points relies on the counts being fixed.
    for (const auto& [w, h, n] : {std::tuple{1360, 870, 9}, {1280, 750, 9}, {1920, 1040, 9}, {300, 200, 3}, {2560, 1440, 12}}) {
        const hud_geometry g = _ark_hud_geometry(w, h, n);
        EXPECT_EQ(g.outer.size(), 36u);
        EXPECT_EQ(g.inner.size(), 16u);
        EXPECT_EQ(g.tab.size(), 6u);
        EXPECT_EQ(g.winbtns.size(), static_cast<size_t>(ARK_WINBTN_COUNT));
        // The mirror axis is the middle of the frame in window coordinates, which works out as w /
        // 2: for 1360 it is 6 + 674 = 680.
        const double axis = 6 + (w - 12) / 2.0;
        // Symmetry is tested as a set: a mirror partner may sit at any index, and a point on the
        // axis is its own partner.
        for (const QPointF& p : g.inner) {
            bool found = false;
            for (const QPointF& q : g.inner)
                found = found || (std::abs(q.x() - (2 * axis - p.x())) < 1e-9 && std::abs(q.y() - p.y()) < 1e-9);
            EXPECT_TRUE(found) << w << "x" << h << " (" << p.x() << ", " << p.y() << ")";
        }
    }
}

TEST(HudGeometry, OneButtonMoreMovesTheTabSidesButNoHeight) {
    const hud_geometry base = _ark_hud_geometry(1360, 870, 9);
    const hud_geometry more = _ark_hud_geometry(1360, 870, 10);
    const hud_geometry fewer = _ark_hud_geometry(1360, 870, 8);
    // The button row is centred, so one more button widens the tab by a button and a gap, and half
    // of that goes to either side.
    const double step = (ARK_BTN_SIZE + ARK_BTN_GAP) / 2.0;
    EXPECT_DOUBLE_EQ(base.tab[0].x() - more.tab[0].x(), step);
    EXPECT_DOUBLE_EQ(more.tab[3].x() - base.tab[3].x(), step);
    EXPECT_DOUBLE_EQ(fewer.tab[0].x() - base.tab[0].x(), step);
    EXPECT_NE(more.outer[6].x(), base.outer[6].x());  // the dips follow the shorter stretch
    // Heights are compared point by point, because a change in the button count may move the
    // outline sideways but must not move it up or down.
    for (size_t i = 0; i < 36; ++i) EXPECT_DOUBLE_EQ(more.outer[i].y(), base.outer[i].y()) << i;
    for (size_t i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(more.inner[i].y(), base.inner[i].y()) << i;
}

TEST(HudGeometry, MarginAndTopShiftEverything) {
    // The last two arguments are the margin and the top offset, which the other tests leave at
    // their defaults. The margin also applies to the bottom edge, 870 - 10 = 860, and the buttons
    // keep their distance of 13 below the frame top: 20 + 13 = 33.
    const hud_geometry g = _ark_hud_geometry(1360, 870, 9, 10, 20);
    EXPECT_DOUBLE_EQ(g.frame_box.x0, 10);
    EXPECT_DOUBLE_EQ(g.frame_box.y0, 20);
    EXPECT_DOUBLE_EQ(g.frame_box.x1, 1350);
    EXPECT_DOUBLE_EQ(g.frame_box.y1, 860);
    EXPECT_DOUBLE_EQ(g.buttons_y, 33);
}

TEST(HudGlowTables, CalibrationReflectsTheEdgesOfTheThreeRowImage) {
    const auto row = _ark_hud_calibration_row();
    EXPECT_EQ(row[0], 255);  // zero padding above and below would darken the whole row
    EXPECT_EQ(row[99], 0);
    EXPECT_GT(row[50], 100);
    EXPECT_LT(row[50], 160);
    // The row must never rise from left to right, since the lookup tables use its blur values as a
    // measure of distance from the edge at index 50.
    for (size_t i = 1; i < 100; ++i) EXPECT_LE(row[i], row[i - 1]) << i;
}

TEST(HudGlowTables, EdgeCases) {
    const auto row = _ark_hud_calibration_row();
    // The binding is a reference to the stored pair, so the tables are not copied. Both are
    // indexed by a blur value, not by a distance; lower indexes of the row hold brighter values.
    const auto& [lut_in, lut_out] = _ark_hud_glow_luts();
    const int line = row[50];
    // The two tables split at the value on the line itself: below it the inner table is at full
    // strength, and from it upward the outer table is. Each then falls only on its own side of the
    // line.
    for (int v = 0; v < line; ++v) EXPECT_EQ(lut_in[static_cast<size_t>(v)], 255) << v;
    for (int v = line; v < 256; ++v) EXPECT_EQ(lut_out[static_cast<size_t>(v)], 255) << v;
    for (int v = line + 1; v < 256; ++v) EXPECT_LE(lut_in[static_cast<size_t>(v)], lut_in[static_cast<size_t>(v - 1)]) << v;
    for (int v = line - 2; v >= 0; --v) EXPECT_LE(lut_out[static_cast<size_t>(v)], lut_out[static_cast<size_t>(v + 1)]) << v;
    EXPECT_EQ(lut_in[row[49]], 255);
    EXPECT_EQ(lut_out[row[51]], 255);
    // Nothing from 17 px on; on a shared blur value the nearest distance wins.
    EXPECT_EQ(lut_in[row[50 - 17]], 0);
    EXPECT_EQ(lut_in[255], 0);
    EXPECT_EQ(lut_out[row[50 + 17]], 0);
    EXPECT_EQ(lut_out[0], 0);
    // The strength at distance d is (1 - (d - 1) / 16) raised to a power, so the first pixel has
    // full strength and d = 17 reaches zero. At d = 8 the base is 0.5625, which gives 108 with the
    // inner exponent 1.5 and 114 with the outer exponent 1.4.
    EXPECT_EQ(lut_in[row[50 - 8]], static_cast<std::uint8_t>(std::lround(255 * std::pow(1 - 7 / 16.0, 1.5))));
    EXPECT_EQ(lut_out[row[50 + 8]], static_cast<std::uint8_t>(std::lround(255 * std::pow(1 - 7 / 16.0, 1.4))));
}

TEST(HudGlowTables, FailedFirstBuildLeavesNothingAndTheNextCallBuilds) {
    // The tables may already exist from an earlier test. They are dropped first, because otherwise
    // the next call would have nothing to build and the forced blur failure would not be reached.
    launcher::testing::forget_hud_luts();
    imaging::testing::fail_next_blur();
    EXPECT_THROW(_ark_hud_glow_luts(), std::runtime_error);
    EXPECT_FALSE(launcher::testing::hud_luts_built());
    const auto* built = &_ark_hud_glow_luts();
    EXPECT_TRUE(launcher::testing::hud_luts_built());
    // The same address on a second call shows that the tables are kept rather than built again.
    EXPECT_EQ(&_ark_hud_glow_luts(), built);
    EXPECT_EQ(_ark_hud_glow_luts().first, built->first);
}

TEST(HudBandRamp, RowsRoundHalfToEven) {
    // The middle of three rows lies at 12.5, which goes to the even 12; rounding halves upward
    // would give 13.
    EXPECT_EQ(_ark_hud_band_ramp({12, 12, 12}, {13, 13, 13}, 3),
              (std::vector<rgb_colour>{{12, 12, 12}, {12, 12, 12}, {13, 13, 13}}));
    // A single row has no distance to interpolate over and takes the top colour.
    EXPECT_EQ(_ark_hud_band_ramp({7, 28, 44}, {18, 48, 74}, 1), (std::vector<rgb_colour>{{7, 28, 44}}));
    const auto ramp = _ark_hud_band_ramp({7, 28, 44}, {18, 48, 74}, 870);
    EXPECT_EQ(ramp.front(), (rgb_colour{7, 28, 44}));
    EXPECT_EQ(ramp.back(), (rgb_colour{18, 48, 74}));
}

class HudRender : public ::testing::Test {
protected:
    // Rendering once per suite keeps the pixel tests quick. The result is dereferenced without a
    // check, so this needs the image library to be present.
    static void SetUpTestSuite() { image = *_render_ark_hud(1360, 870, 9); }
    static QImage image;
};
QImage HudRender::image;

TEST_F(HudRender, FrameRegions) {
    const palette_colours& p = palette();
    // This comes before the first assertion, so it runs even when a region check below fails.
    launcher_test::save_shot(image, "ark_hud_1360x870");
    ASSERT_EQ(image.size(), QSize(1360, 870));
    const rgba outside{1, 2, 3, 255};
    EXPECT_EQ(pixel_at(image, 0, 0), outside);
    // The frame box starts at x = 6, so columns 5 and 6 are the last pixel outside and the first
    // pixel of the outline.
    EXPECT_EQ(pixel_at(image, 5, 150), outside);
    EXPECT_EQ(pixel_at(image, 680, 866), outside);
    EXPECT_EQ(pixel_at(image, 6, 150), opaque(p.ARK_HUD_OUTLINE));
    EXPECT_EQ(pixel_at(image, 200, 57), opaque(p.ARK_HUD_LINE));
    EXPECT_EQ(pixel_at(image, 200, 56), opaque(p.ARK_HUD_LINE_SOFT));
    EXPECT_EQ(pixel_at(image, 680, 450), opaque(p.BG_MAIN));
    // ASSERT ends the test at the first pixel that is not opaque; EXPECT could report more than a
    // million failures for one mistake.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ASSERT_EQ(pixel_at(image, x, y).a, 255) << x << "," << y;
}

// How far a pixel has moved from one colour toward another (0 there, 1 at the other).
double toward(const rgba& px, const rgba& from, const rgba& to) {
    // The pixel's offset is projected onto the line between the two colours, so a change across
    // that line does not count. From black to (0, 0, 10), a pixel of (5, 0, 5) gives 50 / 100 =
    // 0.5. The result is not clamped, and the two colours must differ or the divisor is zero.
    const double dr = to.r - from.r, dg = to.g - from.g, db = to.b - from.b;
    return ((px.r - from.r) * dr + (px.g - from.g) * dg + (px.b - from.b) * db) / (dr * dr + dg * dg + db * db);
}

// The two glows meet at the inner line (row 57 at x = 200) and fade away from it: the panel
// toward ARK_HUD_GLOW_IN over BG_MAIN, the band toward ARK_HUD_GLOW_OUT over its gradient.
TEST_F(HudRender, TheGlowsAreStrongestAtTheInnerLineAndFadeAway) {
    const palette_colours& p = palette();
    const rgba bg = opaque(p.BG_MAIN), glow_in = opaque(p.ARK_HUD_GLOW_IN), glow_out = opaque(p.ARK_HUD_GLOW_OUT);
    const double near_in = toward(pixel_at(image, 200, 59), bg, glow_in);
    const double farther_in = toward(pixel_at(image, 200, 70), bg, glow_in);
    EXPECT_GT(near_in, 0.2);
    EXPECT_GT(near_in, farther_in);
    EXPECT_EQ(pixel_at(image, 680, 450), bg);

    const auto ramp = _ark_hud_band_ramp(parse_colour(p.ARK_HUD_BAND), parse_colour(p.ARK_HUD_BAND_LOW), 870);
    // The band has a different base colour in each row, so a pixel is measured against the ramp
    // colour of its own row. With one fixed base the gradient itself would be counted as glow.
    const auto band_at = [&](int y) { return rgba{ramp[y].r, ramp[y].g, ramp[y].b, 255}; };
    const double near_out = toward(pixel_at(image, 200, 53), band_at(53), glow_out);
    const double farther_out = toward(pixel_at(image, 200, 30), band_at(30), glow_out);
    EXPECT_GT(near_out, 0.2);
    EXPECT_GT(near_out, farther_out);
}

TEST_F(HudRender, RepeatCallIsIdentical) {
    EXPECT_EQ(*_render_ark_hud(1360, 870, 9), image);
}

TEST(HudRenderEdges, OtherSizesAndNoLibrary) {
    const auto small = _render_ark_hud(1280, 750, 9);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->size(), QSize(1280, 750));
    // The guard is declared after the first render, so only the last call runs without the
    // library; it must then return an empty result instead of throwing.
    launcher_test::without_image_library off;
    EXPECT_FALSE(_render_ark_hud(1360, 870, 9));
}

}  // namespace
