// Corner tiles, pills, the data card and its cutout.
#include <gtest/gtest.h>

#include <cmath>

#include "common/numbers.hpp"
#include "constants/palette.hpp"
#include "render_shots.hpp"
#include "rendering/card.hpp"
#include "rendering/corners_and_pills.hpp"
#include "rendering/imaging.hpp"

namespace {

using namespace launcher;
using imaging::pixel_at;
using imaging::rgba;
using launcher_test::opaque;

// The cache key is made of the arguments as written, so two spellings of one colour make two
// entries. Radius 7 is used by no other test here, which makes both calls add one.
TEST(CardCorners, RepeatedCallGivesTheSameImagesAndCaseMakesTwoKeys) {
    const auto first = _get_card_corners(12, "#053455", "#0B4A6E");
    const auto second = _get_card_corners(12, "#053455", "#0B4A6E");
    ASSERT_TRUE(first && second);
    // Copies of a QImage that share their data have the same cacheKey, while an image drawn anew
    // gets another. Equal keys therefore show that the second call came from the cache and was not
    // merely drawn alike.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ((*first)[i].cacheKey(), (*second)[i].cacheKey());
    const size_t before = launcher::testing::card_corner_cache_size();
    const auto upper = _get_card_corners(7, "#ABCDEF", "#0B4A6E");
    const auto lower = _get_card_corners(7, "#abcdef", "#0B4A6E");
    EXPECT_EQ(launcher::testing::card_corner_cache_size(), before + 2);
    EXPECT_NE((*upper)[0].cacheKey(), (*lower)[0].cacheKey());
}

// The tiles are ordered top left, top right, bottom left, bottom right. Outside its arc a tile has
// the opaque background, and inside it is see-through, so it can lie over a card's square corner.
// The other three must be exact mirrors of the first.
TEST(CardCorners, TileOfRadius12AndItsMirrors) {
    const auto tiles = _get_card_corners(12, "#053455", "#0B4A6E");
    ASSERT_TRUE(tiles);
    const QImage& tl = (*tiles)[0];
    for (const QImage& tile : *tiles) EXPECT_EQ(tile.size(), QSize(12, 12));
    EXPECT_EQ(pixel_at(tl, 0, 0), opaque("#053455"));
    EXPECT_EQ(pixel_at(tl, 11, 11).a, 0);
    // The arc crosses the diagonal near (3.5, 3.5): neither background nor see-through there.
    const rgba arc = pixel_at(tl, 3, 3);
    EXPECT_GT(arc.a, 0);
    EXPECT_NE(arc, opaque("#053455"));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            EXPECT_EQ(pixel_at((*tiles)[1], 11 - x, y), pixel_at(tl, x, y));
            EXPECT_EQ(pixel_at((*tiles)[2], x, 11 - y), pixel_at(tl, x, y));
            EXPECT_EQ(pixel_at((*tiles)[3], 11 - x, 11 - y), pixel_at(tl, x, y));
        }
    QImage shot(24, 24, QImage::Format_RGBA8888);
    shot.fill(Qt::white);
    // Tile i goes to column i % 2 and row i / 2, so tile 2 starts at (0, 12) and the four stand as
    // around a card.
    for (int i = 0; i < 4; ++i)
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                shot.setPixelColor(x + 12 * (i % 2), y + 12 * (i / 2), (*tiles)[static_cast<size_t>(i)].pixelColor(x, y));
    launcher_test::save_shot(shot.scaled(192, 192), "card_corners_12");
}

TEST(CardCorners, BadColourRaisesAndCachesNothing) {
    const size_t before = launcher::testing::card_corner_cache_size();
    EXPECT_THROW(_get_card_corners(12, "#123", "#0B4A6E"), std::invalid_argument);
    // The second call must throw again: a failure leaves no entry that could answer in place of
    // the error.
    EXPECT_THROW(_get_card_corners(12, "#123", "#0B4A6E"), std::invalid_argument);
    EXPECT_EQ(launcher::testing::card_corner_cache_size(), before);
}

// Without the library the function gives its empty result before it reads the colours, so even
// these do not throw. The bad colours also make sure that no other test asks for this key and gets
// the lasting empty answer.
TEST(CardCorners, WithoutTheImageLibraryTheEmptyResultIsCached) {
    {
        // The inner block ends this object's life, which switches the library on again before the
        // second call.
        launcher_test::without_image_library off;
        EXPECT_FALSE(_get_card_corners(9, "#bad", "#worse"));
    }
    // Cached: the library's return does not change the answer for that key.
    EXPECT_FALSE(_get_card_corners(9, "#bad", "#worse"));
}

// The ends are half circles of radius 12, so the corners stay clear while the straight part
// between them reaches the top row at full strength. With equal sides the pill is a circle.
TEST(Pill, TransparentCornersAndOpaqueCentre) {
    const auto pill = _render_pill(46, 24, "#1591D6");
    ASSERT_TRUE(pill);
    launcher_test::save_shot(pill->scaled(184, 96), "pill_46x24");
    EXPECT_EQ(pill->size(), QSize(46, 24));
    for (const auto& [x, y] : {std::pair{0, 0}, {45, 0}, {0, 23}, {45, 23}}) EXPECT_EQ(pixel_at(*pill, x, y).a, 0);
    EXPECT_EQ(pixel_at(*pill, 23, 12), opaque("#1591D6"));
    EXPECT_EQ(pixel_at(*pill, 23, 0).a, 255);  // the straight edge is full to the top row
    const auto circle = _render_pill(20, 20, "#12345678");
    EXPECT_EQ(pixel_at(*circle, 10, 10), opaque("#123456"));
    EXPECT_EQ(pixel_at(*circle, 0, 0).a, 0);
    EXPECT_EQ(pixel_at(*circle, 10, 0).a, pixel_at(*circle, 0, 10).a);  // round both ways
    // The centre of this pixel is 7.5 * 1.414 = 10.6 from the circle's middle, past the radius of
    // 10, so less than half of it may be covered.
    EXPECT_LT(pixel_at(*circle, 2, 2).a, 128);
    EXPECT_THROW(_render_pill(46, 24, "#12"), std::invalid_argument);
}

// The library is asked for before the colour is read: the same bad texts would throw with it
// switched on, as the pill test above shows for one.
TEST(Pill, WithoutTheImageLibraryEmptyEvenForABadColour) {
    launcher_test::without_image_library off;
    EXPECT_FALSE(_render_pill(46, 24, "not a colour"));
    EXPECT_FALSE(_render_ark_card(528, 353, "nope"));
    EXPECT_FALSE(_ark_card_cutout(340, 184));
}

// Three decimals and plain pairs allow an exact comparison with a written table, which also prints
// readable numbers when it fails.
std::vector<std::pair<double, double>> rounded3(const outline& points) {
    std::vector<std::pair<double, double>> out;
    for (const QPointF& p : points) out.emplace_back(common::round_half_even(p.x(), 3), common::round_half_even(p.y(), 3));
    return out;
}

// Corners keep fixed distances from the edges: 521 is 528 - 7 and 347 is 353 - 6. The notches in
// the outer side walls move with the height instead: 103.076 is 0.292 * 353 and 105.9 is 0.3 *
// 353.
TEST(CardOutlines, TracedSize) {
    const auto [outer, inner] = _ark_card_outlines(528, 353);
    const std::vector<std::pair<double, double>> expected_outer{
        {5, 20},     {23, 2},         {120, 2},    {126, 9},       {452, 9},    {455, 14},      {470, 14},   {473, 9},
        {509, 9},    {521, 21},       {521, 103.076}, {517, 105.9}, {517, 181.089}, {521, 183.913}, {521, 328}, {502, 347},
        {22, 347},   {5, 331},        {5, 289.107}, {10, 284.871}, {10, 140.141}, {5, 135.905}};
    const std::vector<std::pair<double, double>> expected_inner{
        {20, 40},     {34, 26},       {155.176, 26}, {160.176, 20}, {490, 20},    {508, 37},     {508, 78.013}, {503, 82.955},
        {503, 110.136}, {508, 115.078}, {508, 316},  {491, 333},    {94, 333},    {89, 328},     {72, 328},     {67, 333},
        {32, 333},    {20, 321},      {20, 222.037}, {24, 218.154}, {24, 172.97}, {20, 169.087}};
    EXPECT_EQ(rounded3(outer), expected_outer);
    EXPECT_EQ(rounded3(inner), expected_inner);
}

TEST(CardOutlines, CompactCardSize) {
    const auto [outer, inner] = _ark_card_outlines(340, 184);
    // The left points are the same as at the larger size, while 264 is 340 - 76, just as 452 is
    // 528 - 76.
    const std::vector<std::pair<double, double>> first_five{{5, 20}, {23, 2}, {120, 2}, {126, 9}, {264, 9}};
    // Kept in a variable because both iterators below must come from one vector; two calls would
    // give two.
    const auto outer3 = rounded3(outer);
    EXPECT_EQ(std::vector(outer3.begin(), outer3.begin() + 5), first_five);
    // 103.1 is 20 + 0.277 * 300, a share of the span from 20 to 340 - 20. The same share of 488
    // gives the 155.176 of the test above.
    EXPECT_DOUBLE_EQ(inner[2].x(), 103.1);
    EXPECT_EQ(outer.size(), 22u);
    EXPECT_EQ(inner.size(), 22u);
}

// The values follow ((13 - depth) / 12) to the power 1.4: depth 7 gives 0.5 to the power 1.4 =
// 0.3789. From 13 on the strength is 0, where the power of a negative number would be no number.
// Depth 0 is not held at 1.
TEST(CardGlow, StrengthByDepth) {
    const std::vector<std::pair<double, double>> table{{1, 1.0},    {2, 0.8853}, {3, 0.7747},  {5, 0.5669},
                                                       {7, 0.3789}, {9, 0.2148}, {11, 0.0814}, {12, 0.0308},
                                                       {13, 0.0},   {20, 0.0},   {0, 1.119}};
    for (const auto& [depth, value] : table) EXPECT_NEAR(_ark_glow_strength(depth), value, 0.0005) << depth;
}

TEST(CardRender, GlowAndFillFromTheBorderInward) {
    palette_colours p = palette();
    const auto card = _render_ark_card(528, 353, p.BG_MAIN);
    ASSERT_TRUE(card);
    launcher_test::save_shot(*card, "ark_card_528x353");
    ASSERT_EQ(card->size(), QSize(528, 353));
    // The inner outline's top edge lies at y = 20 here, so row 21 has depth 1 and the full glow,
    // and row 33 has depth 13 and the plain fill.
    EXPECT_EQ(pixel_at(*card, 300, 21), opaque(p.ARK_CARD_GLOW));
    for (int y = 33; y < 176; ++y) EXPECT_EQ(pixel_at(*card, 300, y), opaque(p.ARK_CARD_FILL)) << y;
    EXPECT_EQ(pixel_at(*card, 0, 0), opaque(p.BG_MAIN));
    // At this height the outer wall stands at x = 10 and the inner one at x = 24.
    EXPECT_EQ(pixel_at(*card, 12, 200), opaque(p.ARK_CARD_FRAME));  // in the band
    // The glow by distance, along the top edge at x = 300.
    const int glow[] = {255, 226, 198, 171, 145, 120, 97, 75, 55, 37, 21, 8, 0};
    const rgb_colour g = parse_colour(p.ARK_CARD_GLOW), f = parse_colour(p.ARK_CARD_FILL);
    for (int d = 1; d <= 13; ++d) {
        const int m = glow[d - 1];
        EXPECT_NEAR(pixel_at(*card, 300, 20 + d).r, (g.r * m + f.r * (255 - m)) / 255.0, 1) << d;
    }
    // The whole image is opaque, the area outside the outline included. ASSERT stops at the first
    // bad pixel instead of reporting up to 186384 of them.
    for (int y = 0; y < card->height(); ++y)
        for (int x = 0; x < card->width(); ++x) ASSERT_EQ(pixel_at(*card, x, y).a, 255) << x << "," << y;
}

TEST(CardCutout, CompactCardTakesTheOuterOutlineHardEdged) {
    const palette_colours& p = palette();
    const auto cut = _ark_card_cutout(340, 184);
    // The card to compare with is drawn on the frame's own colour, so its smoothed rim mixes frame
    // with frame and carries no other tint into the cutout.
    const auto card = _render_ark_card(340, 184, p.ARK_CARD_FRAME);
    ASSERT_TRUE(cut && card);
    launcher_test::save_shot(*cut, "ark_card_cutout_340x184");
    const rgba key = opaque(p.ARK_HUD_OUTSIDE);
    // The mask's outline is the rounded outer outline.
    std::vector<std::pair<double, double>> mask_outline;
    // The mask needs whole pixels: the notch at 0.292 * 184 = 53.728 goes to 54, and the one at
    // 0.3 * 184 = 55.2 to 55.
    for (const QPointF& q : _ark_card_outlines(340, 184).first)
        mask_outline.emplace_back(common::round_half_even(q.x()), common::round_half_even(q.y()));
    const std::vector<std::pair<double, double>> expected{
        {5, 20},   {23, 2},   {120, 2},  {126, 9},  {264, 9},   {267, 14},  {282, 14}, {285, 9},
        {321, 9},  {333, 21}, {333, 54}, {329, 55}, {329, 94},  {333, 96},  {333, 159}, {314, 178},
        {22, 178}, {5, 162},  {5, 151},  {10, 148}, {10, 73},   {5, 71}};
    EXPECT_EQ(mask_outline, expected);
    for (int y = 0; y < 184; ++y)
        for (int x = 0; x < 340; ++x) {
            const rgba v = pixel_at(*cut, x, y);
            // Each pixel is either exactly the key colour or exactly the card's. A mixed value
            // would show as a fringe wherever the key colour is taken as see-through.
            ASSERT_TRUE(v == key || v == pixel_at(*card, x, y)) << x << "," << y;
        }
    // Columns 4 and 334 lie one past the outline's extremes of 5 and 333; rows 1 and 179 below do
    // the same for 2 and 178.
    for (int y = 30; y < 150; ++y) {
        EXPECT_EQ(pixel_at(*cut, 4, y), key) << y;
        EXPECT_EQ(pixel_at(*cut, 334, y), key) << y;
    }
    for (int x = 40; x < 300; ++x) {
        EXPECT_EQ(pixel_at(*cut, x, 1), key) << x;
        EXPECT_EQ(pixel_at(*cut, x, 179), key) << x;
    }
    // At x = 200 the top edge runs at y = 9, between the points (126, 9) and (264, 9). Row 8 is
    // outside, and the pixels on the outline itself belong to the card.
    EXPECT_EQ(pixel_at(*cut, 200, 8), key);
    EXPECT_EQ(pixel_at(*cut, 200, 9), opaque(p.ARK_CARD_FRAME));
    EXPECT_EQ(pixel_at(*cut, 6, 40), opaque(p.ARK_CARD_FRAME));
    EXPECT_EQ(pixel_at(*cut, 0, 0), key);
}

}  // namespace
