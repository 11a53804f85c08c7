/*
 * Makes the synthetic pictures used for templates, icons and items, and works out where they go on
 * a frame. A picture is a coloured pattern seeded by its name, so asking again for the same name
 * and size gives the same pixels, and a drawn picture can be compared with a separately made copy.
 * Positions come from the engine's and the rejoin's own tables in 2560x1440 coordinates and shrink
 * by 0.75 when the layout is small. Drawing turns a name into an image and a box, and draw_image
 * centres one in the other and reports where it landed.
 */
#include "screen_layout.hpp"

#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "source/join_sim/source/menus/multiplayer_menu.hpp"
#include "source/join_sim/source/menus/start_menu.hpp"
#include "source/join_sim/source/utility/recon_utils.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/variables.hpp"

namespace practice {
namespace {

// Used for regions and image sizes, which drop the fraction: 45 gives 33.75 and then 33. Click
// points go through half_even instead, so the two must not be swapped.
int truncated(int v) { return static_cast<int>(v * 0.75); }

// Ties go to the even neighbour: a point at 6 scales to 4.5 and becomes 4, while one at 10 scales
// to 7.5 and becomes 8.
int half_even(double v) { return static_cast<int>(std::nearbyint(v)); }  // default rounding is to even

// This is 32-bit FNV-1a, written out because std::hash may differ between libraries. The unsigned
// arithmetic wraps by design, and reading the name as unsigned char keeps non-ASCII bytes from
// being sign-extended.
std::uint32_t seed_of(const std::string& name) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h;
}

// The size at 2560x1440: it fits well inside the region, with room for the match to move.
cv::Size base_size(const std::string& region) {
    const auto& r = source::utility::template_::region(region);
    // A region 50 wide gives 38, leaving 6 pixels on each side; one 200 wide is capped at 96, and
    // one 10 wide is raised from -2 to 8.
    const int w = std::clamp(r.width - 12, 8, 96);
    const int h = std::clamp(r.height - 12, 8, 40);
    return {w, h};
}

cv::Mat pattern(const std::string& name, cv::Size size) {
    std::mt19937 random(seed_of(name));
    cv::Mat hsv(size, CV_8UC3, cv::Scalar(0, 0, 0));
    constexpr int CELL = 4;
    // Hue stops at 179 because OpenCV stores 8-bit hue in half degrees. The high saturation floor
    // keeps the lit cells strongly coloured.
    std::uniform_int_distribution<int> hue(0, 179), sat(120, 255), coin(0, 99);
    for (int y = 0; y < size.height; y += CELL) {
        for (int x = 0; x < size.width; x += CELL) {
            // 45 of the 100 equally likely values leave the cell black, so a little over half of
            // the cells are lit on average.
            if (coin(random) < 45) continue;  // dark cell
            // The last cell in a row or column is cut to what remains: at width 38 the cell at x =
            // 36 is 2 wide. Without this the rectangle would leave the image and OpenCV would
            // throw.
            const cv::Rect cell(x, y, std::min(CELL, size.width - x), std::min(CELL, size.height - y));
            hsv(cell).setTo(cv::Scalar(hue(random), sat(random), 255));
        }
    }
    cv::Mat bgr;
    cv::cvtColor(hsv, bgr, cv::COLOR_HSV2BGR);
    return bgr;
}

cv::Mat base_image(const std::string& name, const std::string& region) { return pattern(name, base_size(region)); }

cv::Mat at_size(const cv::Mat& image, const layout& at) {
    if (!at.small()) return image;
    cv::Mat scaled;
    // Nearest-neighbour sampling keeps the hard cell edges and adds no blended colours. A 48x48
    // picture becomes 36x36.
    cv::resize(image, scaled, cv::Size(truncated(image.cols), truncated(image.rows)), 0, 0, cv::INTER_NEAREST);
    return scaled;
}

// Centres the image in the part of the box that lies on the frame: a 38x18 image in a 50x30 box at
// (100, 100) lands at (106, 106). The image may be larger than the box, but if it would cross the
// frame's edge nothing is drawn and the result is an empty rectangle. The frame must have four
// BGRA channels, since the converted pixels are copied straight in.
cv::Rect draw_image(cv::Mat& frame, const cv::Mat& image, const cv::Rect& box) {
    const cv::Rect visible = box & cv::Rect(0, 0, frame.cols, frame.rows);
    const int x = visible.x + (visible.width - image.cols) / 2;
    const int y = visible.y + (visible.height - image.rows) / 2;
    const cv::Rect where = cv::Rect(x, y, image.cols, image.rows) & cv::Rect(0, 0, frame.cols, frame.rows);
    if (where.width != image.cols || where.height != image.rows) return {};
    cv::Mat bgra;
    cv::cvtColor(image, bgra, cv::COLOR_BGR2BGRA);
    bgra.copyTo(frame(where));
    return where;
}

// The engine's templates that the rejoin also looks for, in the same places.
bool shared_with_engine(const std::string& name) { return name == "beds_title" || name == "tribelog_check"; }

}  // namespace

cv::Rect layout::box(const std::string& region) const {
    const auto& r = source::utility::template_::region(region);
    if (!small()) return {r.start_x, r.start_y, r.width, r.height};
    return {truncated(r.start_x), truncated(r.start_y), truncated(r.width), truncated(r.height)};
}

int layout::point(const std::string& name) const {
    const auto it = source::utility::variables::data.find(name);
    if (it == source::utility::variables::data.end()) throw std::out_of_range("no click point " + name);
    return small() ? half_even(it->second * 0.75) : it->second;
}

// The accepted area is a square with its edges included: with slack 10 around a point at 100, x
// from 90 to 110 counts. Slack is in the layout's own pixels and is not scaled.
bool layout::hits(int x, int y, const std::string& point_x, const std::string& point_y, int slack) const {
    return std::abs(x - point(point_x)) <= slack && std::abs(y - point(point_y)) <= slack;
}

// For rectangles that are written in the code at 2560x1440 and have no row in the region table.
cv::Rect layout::fixed(cv::Rect at_1440) const {
    if (!small()) return at_1440;
    return {truncated(at_1440.x), truncated(at_1440.y), truncated(at_1440.width), truncated(at_1440.height)};
}

const std::vector<template_spec>& engine_templates() {
    static const std::vector<template_spec> specs = [] {
        std::vector<template_spec> out;
        // Regions that only pixel detectors read, and optional dialogs the game never shows.
        const std::vector<std::string> skipped{"orange", "item_locations", "bulk_confirm", "grinder_storage_empty"};
        for (const auto& [name, row] : source::utility::template_::roi_region_rows) {
            (void)row;
            const std::string n(name);
            if (std::find(skipped.begin(), skipped.end(), n) != skipped.end()) continue;
            // A template normally shares its name with its region; the buffs added below are the
            // exception and all use "player_stats".
            out.push_back({n, n});
        }
        for (const char* buff : {"starving", "dehydration", "tek_pod_buff"}) out.push_back({buff, "player_stats"});
        return out;
    }();
    return specs;
}

// The region found here only sets the picture's size. A name that is not in the list is taken to
// be its own region, while "starving" is sized from "player_stats".
cv::Mat template_image(const std::string& name, const layout& at) {
    std::string region = name;
    for (const auto& spec : engine_templates()) {
        if (spec.name == name) region = spec.region;
    }
    return at_size(base_image(name, region), at);
}

// The picture's size follows from its name and its position from `region`, so a template can be
// drawn in a region other than its own.
cv::Rect draw_template(cv::Mat& frame, const std::string& name, const std::string& region, const layout& at) {
    return draw_image(frame, template_image(name, at), at.box(region));
}

cv::Rect draw_template(cv::Mat& frame, const std::string& name, const std::string& region, const layout& at, int part,
                       int parts) {
    const cv::Rect whole = at.box(region);
    // Parts count from 0 and split the region from left to right. The division drops the
    // remainder: 100 pixels in 3 parts gives slices of 33 at offsets 0, 33 and 66, with the last
    // column unused. `parts` must not be zero.
    const int width = whole.width / parts;
    return draw_image(frame, template_image(name, at), cv::Rect(whole.x + part * width, whole.y, width, whole.height));
}

// The shift is in frame pixels and is not scaled with the layout. The box is looked up by the
// template's own name, so that name must also be a region.
cv::Rect draw_template_moved(cv::Mat& frame, const std::string& name, const layout& at, cv::Point shift) {
    return draw_image(frame, template_image(name, at), at.box(name) + shift);
}

cv::Mat icon_image(const std::string& name, const layout& at) { return at_size(pattern(name, cv::Size(48, 48)), at); }

// The "item/" prefix changes the seed, so an item that shares its name with a template or icon
// still gets a different pattern. `side` is the final size and is not scaled.
cv::Mat item_picture(const std::string& item, int side) { return pattern("item/" + item, cv::Size(side, side)); }

cv::Rect draw_at(cv::Mat& frame, const cv::Mat& image, cv::Point at) {
    // The box has the image's own size, so centring adds no offset and the top left corner lands
    // on `at` when the box lies within the frame.
    return draw_image(frame, image, cv::Rect(at.x, at.y, image.cols, image.rows));
}

const std::vector<std::string>& join_templates() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& [name, row] : source::join_sim::source::utility::recon_utils::location_rows) {
            (void)row;
            out.emplace_back(name);
        }
        return out;
    }();
    return names;
}

cv::Mat join_template_image(const std::string& name, const layout& at) {
    // These names must give the engine's exact pixels, since both searches look for the same
    // drawing; the "rejoin/" seed below would make a different picture.
    if (shared_with_engine(name)) return template_image(name, at);
    const auto& r = source::join_sim::source::utility::recon_utils::region(name);
    const cv::Size size(std::clamp(r.width - 12, 8, 96), std::clamp(r.height - 12, 8, 40));
    return at_size(pattern("rejoin/" + name, size), at);
}

cv::Rect draw_join_template(cv::Mat& frame, const std::string& name, const layout& at) {
    return draw_image(frame, join_template_image(name, at), at.join_box(name));
}

cv::Rect layout::join_box(const std::string& region) const {
    const auto& r = source::join_sim::source::utility::recon_utils::region(region);
    if (!small()) return {r.start_x, r.start_y, r.width, r.height};
    return {truncated(r.start_x), truncated(r.start_y), truncated(r.width), truncated(r.height)};
}

int layout::join_point(const std::string& name) const {
    namespace menus = source::join_sim::source::menus;
    // The start menu's table is searched first, so it wins if both tables hold the same key.
    for (const auto* table : {&menus::start_menu::buttons, &menus::multiplayer_menu::buttons}) {
        for (const auto& [key, value] : *table) {
            if (key == name) return small() ? half_even(value * 0.75) : value;
        }
    }
    throw std::out_of_range("no rejoin button " + name);
}

bool layout::join_hits(int x, int y, const std::string& button, int slack) const {
    // The button's name is given without its suffix: "_x" and "_y" are added to find its two
    // entries, and join_point throws if either is missing.
    return std::abs(x - join_point(button + "_x")) <= slack && std::abs(y - join_point(button + "_y")) <= slack;
}

// Only the two exact sizes get a short name; a 1280x720 layout gives "1280x720".
std::string size_folder(const layout& at) {
    if (at.width == 2560 && at.height == 1440) return "1440";
    if (at.width == 1920 && at.height == 1080) return "1080";
    return std::to_string(at.width) + "x" + std::to_string(at.height);
}

}  // namespace practice
