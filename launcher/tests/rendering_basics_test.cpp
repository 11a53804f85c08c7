// Colours, shape primitives, the image layer and the picture loaders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <random>

#include "render_shots.hpp"
#include "rendering/colour.hpp"
#include "rendering/imaging.hpp"
#include "rendering/pictures.hpp"
#include "rendering/shapes.hpp"

namespace {

namespace fs = std::filesystem;
using namespace launcher;
using imaging::pixel_at;
using imaging::rgba;

// The first character is skipped unchecked, so "x000102" gives 0, 1, 2. The next six must be hex
// digits, and whatever follows them is not looked at: "#12345678" stops after 56.
TEST(Colour, ParsesThreePairsIgnoringTheFirstCharacterAndTheRest) {
    EXPECT_EQ(parse_colour("#1591D6"), (rgb_colour{0x15, 0x91, 0xd6}));
    EXPECT_EQ(parse_colour("#abcDEF"), (rgb_colour{0xab, 0xcd, 0xef}));
    EXPECT_EQ(parse_colour("#12345678"), (rgb_colour{0x12, 0x34, 0x56}));
    EXPECT_EQ(parse_colour("x000102"), (rgb_colour{0, 1, 2}));
    // Each entry fails in its own way: too short, empty, a last pair of one digit, a letter that
    // is no hex digit, a name, and a blank inside the first pair, which a lenient number reader
    // might skip.
    for (const char* bad : {"#123", "", "#12345", "#12345g", "red", "# 12345"}) {
        try {
            parse_colour(bad);
            ADD_FAILURE() << bad << " parsed";
        } catch (const std::invalid_argument& e) {
            // The message must quote the refused text as it was given; for the empty string that
            // means two quote marks side by side.
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + bad + "\""), std::string::npos) << e.what();
        }
    }
}

// Each channel is first * (1 - amount) + second * amount, cut to a whole number. At 0.25 red is
// 210 * 0.75 + 7 * 0.25 = 159.25, which gives 9f. The result is always lower case, even at amount
// 0, so it can differ in spelling from the colour passed in.
TEST(Colour, BlendTruncatesAndWritesLowerCase) {
    EXPECT_EQ(_blend("#D2EEF4", "#071C2C", 0.25), "#9fb9c2");  // green 185.5 truncates to 185
    EXPECT_EQ(_blend("#D2EEF4", "#071C2C", 0.0), "#d2eef4");
    EXPECT_EQ(_blend("#D2EEF4", "#071C2C", 1.0), "#071c2c");
    EXPECT_EQ(_blend("#D2EEF4", "#071C2C", 0.5), "#6c8590");
    EXPECT_THROW(_blend("#D2E", "#071C2C", 0.25), std::invalid_argument);
    EXPECT_THROW(_blend("#D2EEF4", "#07", 0.25), std::invalid_argument);
}

// The ends 0 and 1 are allowed, as the test above shows; past them a channel could leave 0 to 255.
// NaN needs its own case because it is neither below 0 nor above 1, so a check written as those
// two comparisons would let it through.
TEST(Colour, BlendRefusesAnAmountThatGivesNoColour) {
    for (double amount : {-0.01, 1.01, 2.0, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity()})
        EXPECT_THROW(_blend("#D2EEF4", "#071C2C", amount), std::invalid_argument) << amount;
}

// Twelve points run clockwise from the top edge. Each sharp corner stands between the two points a
// radius away from it, and the top left corner comes last. Callers may rely on this order, so it
// is compared point by point.
TEST(Shapes, RoundRectPointsInTableOrder) {
    const point_list expected{{8, 0},  {92, 0}, {100, 0}, {100, 8}, {100, 32}, {100, 40},
                              {92, 40}, {8, 40}, {0, 40},  {0, 32},  {0, 8},    {0, 0}};
    EXPECT_EQ(round_rect_points(0, 0, 100, 40, 8), expected);
    // A radius past half the side is not clamped: points 1 and 2 change places.
    const point_list wide = round_rect_points(0, 0, 10, 40, 8);
    // With width 10 and radius 8, the first point is at 0 + 8 and the second at 10 - 8 = 2, so the
    // top edge runs backwards.
    EXPECT_EQ(wide[0], QPointF(8, 0));
    EXPECT_EQ(wide[1], QPointF(2, 0));
}

// The outline passes through the midpoints between neighbouring points and uses the points
// themselves only as controls. It starts at (4, 0), halfway from (0, 0) to (8, 0). For the corner
// (100, 0) the arc runs from (96, 0) to (100, 4), and its middle is a quarter of each end plus
// half the corner: (99, 1).
TEST(Shapes, SmoothedCornerStaysOffTheSharpCorner) {
    const QPainterPath path = round_rect(0, 0, 100, 40, 8);
    ASSERT_EQ(path.elementAt(0).type, QPainterPath::MoveToElement);
    EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(4, 0));
    // The arc of point 2 ends at (96, 0): straight from (4, 0); the corner arc ends at (100, 4).
    // Straight from (4, 0) to (96, 0), then the corner arc through (99, 1) to (100, 4).
    std::vector<QPointF> outline;
    for (int i = 0; i < path.elementCount(); ++i) outline.emplace_back(path.elementAt(i));
    const auto has = [&](QPointF q) { return std::find(outline.begin(), outline.end(), q) != outline.end(); };
    EXPECT_TRUE(has({96, 0}));
    EXPECT_TRUE(has({99, 1}));
    EXPECT_TRUE(has({100, 4}));
    // An outline that touched a sharp corner would have a point on the top edge at x = 0 or x =
    // 100, outside the 4 to 96 allowed here.
    for (const QPointF& q : outline) {
        if (q.y() < 1e-9) {
            EXPECT_TRUE(q.x() >= 4 && q.x() <= 96) << q.x();
        }
    }
    EXPECT_TRUE(path.contains(QPointF(50, 20)));
    // This point and the next lie on the corner's diagonal, on either side of (99, 1) where the
    // arc crosses it: one inside the shape, one in the cut-off tip.
    EXPECT_TRUE(path.contains(QPointF(98.5, 1.5)));
    EXPECT_FALSE(path.contains(QPointF(99.8, 0.2)));
    EXPECT_FALSE(path.contains(QPointF(100, 0)));
}

// At radius zero the points around a corner fall together, so the midpoints between them are the
// corner itself and the smoothing has nothing to cut. The polygon still gives two points for each
// vertex, now equal, so the count does not depend on the radius.
TEST(Shapes, RadiusZeroIsSharp) {
    const QPainterPath rect = round_rect(0, 0, 100, 40, 0);
    EXPECT_TRUE(rect.contains(QPointF(99.9, 0.1)));
    EXPECT_EQ(rect.boundingRect(), QRectF(0, 0, 100, 40));
    const point_list sharp = rounded_polygon_points({{0, 0}, {10, 0}, {5, 8}}, 0);
    EXPECT_EQ(sharp, (point_list{{0, 0}, {0, 0}, {10, 0}, {10, 0}, {5, 8}, {5, 8}}));
}

// Each vertex gives two points: first the one pulled towards the vertex before it, then the one
// towards the next. For (0, 0) with a pull of 2 these are (0, 2), towards (0, 10), and (2, 0),
// towards (10, 0).
TEST(Shapes, RoundedPolygonPullsEachVertexAlongItsEdges) {
    EXPECT_EQ(rounded_polygon_points({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 2),
              (point_list{{0, 2}, {2, 0}, {8, 0}, {10, 2}, {10, 8}, {8, 10}, {2, 10}, {0, 8}}));
    // Not limited by the edge: a pull past the next vertex stays as asked.
    EXPECT_EQ(rounded_polygon_points({{0, 0}, {4, 0}, {4, 4}}, 6)[1], QPointF(6, 0));
}

// A pull needs the direction of an edge, and an edge of length zero has none. A single vertex is
// its own neighbour, so it fails the same way, while an empty list has no edge to measure and
// gives an empty path.
TEST(Shapes, RepeatedVertexRaisesAndBuildsNothing) {
    EXPECT_THROW(rounded_polygon({{0, 0}, {10, 0}, {10, 0}, {0, 10}}, 2), std::domain_error);
    EXPECT_THROW(rounded_polygon({{3, 3}}, 2), std::domain_error);
    EXPECT_TRUE(rounded_polygon({}, 2).isEmpty());
}

// Reads one byte per pixel, so it suits 8-bit grey masks only.
bool only_0_or_255(const QImage& mask) {
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if (const int v = mask.constScanLine(y)[x]; v != 0 && v != 255) return false;
    return true;
}

// Corners at fractions of a pixel would bring out grey edge values if any of these shapes were
// drawn with smoothing.
TEST(Imaging, MasksHoldOnly0Or255) {
    QImage polygon = imaging::grey_mask(60, 40);
    imaging::fill_polygon(polygon, {{2.5, 3.5}, {55.25, 7.75}, {31.5, 38.1}});
    QImage line = imaging::grey_mask(60, 40);
    imaging::draw_closed_line(line, {{2.5, 3.5}, {55.25, 7.75}, {31.5, 38.1}});
    QImage rounded = imaging::grey_mask(60, 40);
    imaging::fill_rounded_box(rounded, 0, 0, 60, 40, 16);
    QImage ellipse = imaging::grey_mask(60, 40);
    imaging::fill_ellipse_box(ellipse, 0, 0, 60, 40);
    for (const QImage* m : {&polygon, &line, &rounded, &ellipse}) {
        EXPECT_TRUE(only_0_or_255(*m));
        // An empty mask would also hold only 0 and 255; the count makes sure something was drawn.
        int drawn = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) drawn += m->constScanLine(y)[x] == 255;
        EXPECT_GT(drawn, 60);
    }
    // Rounding is half to even: 2.5 falls on pixel 2, 3.5 on 4.
    QImage dot = imaging::grey_mask(8, 8);
    // Three equal points still paint one pixel, which shows where a coordinate lands. Rounding
    // halves up would paint column 3, and cutting them off would paint row 3; the sum below
    // catches both.
    imaging::fill_polygon(dot, {{2.5, 3.5}, {2.5, 3.5}, {2.5, 3.5}});
    EXPECT_EQ(dot.constScanLine(4)[2], 255);
    EXPECT_EQ(dot.constScanLine(3)[2] + dot.constScanLine(4)[3] + dot.constScanLine(4)[1], 0);
}

// The box is given by its corners, so 20 and 10 name a column and a row just outside a 20 x 10
// mask whose last pixel is (19, 9). The drawing has to be clipped there, yet still fill the last
// column and row.
TEST(Imaging, RoundedBoxReachesOnePixelPastTheLastColumnAndRow) {
    QImage mask = imaging::grey_mask(20, 10);
    imaging::fill_rounded_box(mask, 0, 0, 20, 10, 0);
    EXPECT_EQ(mask.constScanLine(9)[19], 255);  // a zero radius leaves even the corners
    QImage round = imaging::grey_mask(40, 40);
    imaging::fill_rounded_box(round, 0, 0, 40, 40, 10);
    EXPECT_EQ(round.constScanLine(0)[0], 0);
    EXPECT_EQ(round.constScanLine(39)[39], 0);
    // Radius 10 cuts the corners, but the middle of the right and bottom sides stays filled up to
    // the edge of the mask.
    EXPECT_EQ(round.constScanLine(20)[39], 255);
    EXPECT_EQ(round.constScanLine(39)[20], 255);
}

// Alpha is mixed like any other channel, and the colour under a fully transparent pixel counts
// too. Red becomes 200 * 128 / 255, about 100, and alpha 255 * 128 / 255 = 128. The tolerance of 1
// leaves the rounding open.
TEST(Imaging, PasteThroughHalfMaskGivesEveryChannelsMidpointAlphaToo) {
    QImage base = imaging::rgba_image(4, 4, {0, 100, 200}, 0);
    const QImage top = imaging::rgba_image(4, 4, {200, 100, 0}, 255);
    imaging::paste_through(base, top, imaging::grey_mask(4, 4, 128));
    const rgba p = pixel_at(base, 1, 1);
    EXPECT_NEAR(p.r, 100, 1);
    EXPECT_NEAR(p.g, 100, 1);
    EXPECT_NEAR(p.b, 100, 1);
    EXPECT_NEAR(p.a, 128, 1);
    // 255 replaces everything, transparency included; 0 keeps.
    QImage keep = imaging::rgba_image(2, 2, {9, 9, 9}, 255);
    imaging::paste_through(keep, imaging::transparent_image(2, 2), imaging::grey_mask(2, 2, 0));
    EXPECT_EQ(pixel_at(keep, 0, 0), (rgba{9, 9, 9, 255}));
    imaging::paste_through(keep, imaging::transparent_image(2, 2), imaging::grey_mask(2, 2, 255));
    EXPECT_EQ(pixel_at(keep, 0, 0), (rgba{0, 0, 0, 0}));
}

// Unlike the paste above, the source's own alpha sets the share: 51 / 255 is a fifth, so 255, 100,
// 50 over black give 51, 20, 10, and the opaque base stays opaque. A fully transparent source
// changes nothing.
TEST(Imaging, CompositeOverMixesByAlpha) {
    QImage base = imaging::rgba_image(1, 1, {0, 0, 0});
    imaging::composite_over(base, imaging::rgba_image(1, 1, {255, 100, 50}, 51));
    EXPECT_EQ(pixel_at(base, 0, 0), (rgba{51, 20, 10, 255}));
    imaging::composite_over(base, imaging::transparent_image(1, 1));
    EXPECT_EQ(pixel_at(base, 0, 0), (rgba{51, 20, 10, 255}));
}

// Black 40 x 4 with white columns, reduced by 4 to 10 x 1.
QImage columns(int from, int to) {
    QImage image = imaging::rgba_image(40, 4, {0, 0, 0});
    // The end column is not included. Three of the four bytes of each pixel are set, which leaves
    // its alpha as it was.
    for (int y = 0; y < 4; ++y)
        for (int x = from; x < to; ++x) std::fill_n(image.scanLine(y) + 4 * x, 3, std::uint8_t{255});
    return image;
}

// Output pixel 4 covers source columns 16 to 19, of which only column 16 is white, hence about
// 0.25. Pixels 1 and 9 lie away from the edge and must stay pure white and pure black.
TEST(Imaging, LanczosReductionSmoothsAcrossOutputPixels) {
    // A hard edge that covers a quarter of output pixel 4.
    const QImage edge = imaging::resize_lanczos(columns(0, 17), 10, 1);
    const double quarter = pixel_at(edge, 4, 0).r / 255.0;
    EXPECT_GE(quarter, 0.2);
    EXPECT_LE(quarter, 0.3);
    EXPECT_EQ(pixel_at(edge, 1, 0).r, 255);
    EXPECT_EQ(pixel_at(edge, 9, 0).r, 0);
    // A lone column at the end of output pixel 3 also reaches pixel 4, where a box filter
    // leaves nothing.
    const QImage lone = imaging::resize_lanczos(columns(15, 16), 10, 1);
    // Column 15 has its centre at 15.5 / 4 = 3.875 in output units, 0.625 from the centre of pixel
    // 4. A Lanczos kernel of two or three lobes gives it a weight of about 0.1 there.
    const double next = pixel_at(lone, 4, 0).r / 255.0;
    EXPECT_GT(next, 0.05);
    EXPECT_LT(next, 0.16);
    EXPECT_EQ(pixel_at(imaging::reduce_by_mean(columns(15, 16), 4), 4, 0).r, 0);
}

TEST(Imaging, LanczosWeighsColoursByAlpha) {
    // Half transparent black, half opaque red: the edge keeps pure red at a partial alpha.
    QImage image = imaging::transparent_image(40, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 17; ++x) {
            std::uint8_t* p = image.scanLine(y) + 4 * x;
            // Only red and alpha are set; green and blue stay 0.
            p[0] = 255, p[3] = 255;
        }
    // Mixing without regard to alpha would let the transparent black darken the red to about 64.
    // Weighted by alpha, the colour stays 255 and only the alpha drops, to about a quarter.
    const rgba edge = pixel_at(imaging::resize_lanczos(image, 10, 1), 4, 0);
    EXPECT_EQ(edge.r, 255);
    EXPECT_EQ(edge.g, 0);
    EXPECT_GT(edge.a, 40);
    EXPECT_LT(edge.a, 80);
    const rgba mean = pixel_at(imaging::reduce_by_mean(image, 4), 4, 0);
    // One opaque column in four gives 255 / 4 = 63.75, rounded to 64.
    EXPECT_EQ(mean, (rgba{255, 0, 0, 64}));
}

// One marked pixel in an image of unequal sides shows where each turn sends it: x becomes 2 - x, y
// becomes 1 - y, and the half turn does both.
TEST(Imaging, MirrorsAndRotation) {
    QImage image = imaging::rgba_image(3, 2, {0, 0, 0});
    image.scanLine(0)[0] = 200;  // red at (0, 0)
    EXPECT_EQ(pixel_at(imaging::mirror_left_right(image), 2, 0).r, 200);
    EXPECT_EQ(pixel_at(imaging::mirror_top_bottom(image), 0, 1).r, 200);
    EXPECT_EQ(pixel_at(imaging::rotate_180(image), 2, 1).r, 200);
    // The crop takes left, top, right and bottom with the last two not included: 3 - 1 = 2 columns
    // and 2 rows. Read as a width and height, the same numbers would ask for 3 x 2.
    EXPECT_EQ(imaging::crop(image, 1, 0, 3, 2).size(), QSize(2, 2));
}

class Pictures : public ::testing::Test {
protected:
    void SetUp() override {
        // The random number keeps test processes that run at the same time out of each other's
        // folders.
        folder = fs::temp_directory_path() / ("qv_pictures_" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        // With an error code the removal does not throw, so a folder that cannot be deleted does
        // not fail the test.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // A second call with the same name overwrites the file. RoundedImageSizes does so, and thereby
    // also requires each load to see the new content under an old path.
    fs::path picture(int w, int h, QColor colour, const std::string& name = "picture.png") {
        QImage image(w, h, QImage::Format_RGBA8888);
        image.fill(colour);
        const fs::path path = folder / name;
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that gives one back.
        EXPECT_TRUE(image.save(QString::fromStdString(path.string())));
        return path;
    }
    fs::path folder;
};

TEST_F(Pictures, RoundedImageSizes) {
    // 1000 * 1080 / 1920 is 562.5, which has to come down to 562.
    EXPECT_EQ(_load_rounded_image(picture(1920, 1080, Qt::blue), 1000, 16, "#053455").size(), QSize(1000, 562));
    // A picture narrower than the asked width is enlarged to it.
    EXPECT_EQ(_load_rounded_image(picture(600, 300, Qt::blue), 1000, 16, "#053455").size(), QSize(1000, 500));
    // Mended: a very wide picture keeps one row instead of failing.
    EXPECT_EQ(_load_rounded_image(picture(3000, 1, Qt::blue), 100, 16, "#053455").size(), QSize(100, 1));
}

TEST_F(Pictures, RoundedImageCornersShowTheBackgroundAndTransparencyStays) {
    const QImage image = _load_rounded_image(picture(400, 200, QColor(200, 10, 10)), 200, 16, "#053455");
    launcher_test::save_shot(image, "rounded_picture");
    EXPECT_EQ(pixel_at(image, 0, 0), (rgba{0x05, 0x34, 0x55, 255}));
    // The 400 x 200 picture becomes 200 x 100, so (199, 99) is the corner opposite to (0, 0).
    EXPECT_EQ(pixel_at(image, 199, 99), (rgba{0x05, 0x34, 0x55, 255}));
    EXPECT_EQ(pixel_at(image, 100, 50), (rgba{200, 10, 10, 255}));
    const QImage clear = _load_rounded_image(picture(400, 200, QColor(0, 0, 0, 0), "clear.png"), 200, 16, "#053455");
    // The background fills only the cut corners; it is not laid behind a see-through picture.
    EXPECT_EQ(pixel_at(clear, 100, 50).a, 0);
}

TEST_F(Pictures, CircularImageCropsTheCentredSquare) {
    // 300 x 200: the square from (50, 0); the outer 50 columns on each side are red.
    QImage image(300, 200, QImage::Format_RGBA8888);
    image.fill(QColor(0, 0, 255));
    for (int y = 0; y < 200; ++y)
        for (int x : {49, 250}) image.setPixelColor(x, y, QColor(255, 0, 0));
    const fs::path wide = folder / "wide.png";
    ASSERT_TRUE(image.save(QString::fromStdString(wide.string())));
    const QImage avatar = _load_circular_image(wide, 50, "#071C2C");
    EXPECT_EQ(avatar.size(), QSize(50, 50));
    // The limit of 8 lets through the background's own red of 0x07, which may mix in near the rim.
    for (int x = 1; x < 49; ++x) EXPECT_LT(pixel_at(avatar, x, 25).r, 8) << x;
    // 201 x 200 drops the rightmost column.
    QImage odd(201, 200, QImage::Format_RGBA8888);
    odd.fill(QColor(0, 0, 255));
    // The centred offset is (201 - 200) / 2 = 0.5 and must become 0. Rounded up to 1, the square
    // would take in the red column 200.
    for (int y = 0; y < 200; ++y) odd.setPixelColor(200, y, QColor(255, 0, 0));
    const fs::path odd_path = folder / "odd.png";
    ASSERT_TRUE(odd.save(QString::fromStdString(odd_path.string())));
    const QImage odd_avatar = _load_circular_image(odd_path, 50, "#071C2C");
    for (int x = 1; x < 49; ++x) EXPECT_LT(pixel_at(odd_avatar, x, 25).r, 8) << x;
}

TEST_F(Pictures, AvatarCornersAreTheOpaqueBackground) {
    const QImage avatar = _load_circular_image(picture(300, 300, QColor(220, 180, 40)), 140, "#071C2C");
    launcher_test::save_shot(avatar, "circular_picture");
    ASSERT_EQ(avatar.size(), QSize(140, 140));
    // The first entry names the pair type, which lets the others be plain braces.
    for (const auto& [x, y] : {std::pair{0, 0}, {139, 0}, {0, 139}, {139, 139}})
        EXPECT_EQ(pixel_at(avatar, x, y), (rgba{0x07, 0x1c, 0x2c, 255}));
    EXPECT_EQ(pixel_at(avatar, 70, 70), (rgba{220, 180, 40, 255}));
    const QImage clear = _load_circular_image(picture(100, 100, QColor(0, 0, 0, 0), "clear.png"), 40, "#071C2C");
    EXPECT_EQ(pixel_at(clear, 20, 20).a, 0);
}

TEST_F(Pictures, MissingOrUndecodableFileRaisesNamingIt) {
    const fs::path missing = folder / "missing.png";
    const fs::path garbage = folder / "garbage.png";
    // The unnamed stream closes at the end of this statement, so the text is on disk before a
    // loader opens the file.
    std::ofstream(garbage) << "not a picture";
    for (const fs::path& path : {missing, garbage}) {
        // Both loaders must fail in the same way for both files: with a runtime_error whose text
        // holds the path.
        for (int loader = 0; loader < 2; ++loader) {
            try {
                if (loader == 0) _load_rounded_image(path, 100, 16, "#053455");
                else _load_circular_image(path, 100, "#053455");
                ADD_FAILURE() << path << " loaded";
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
            }
        }
    }
}

}  // namespace
