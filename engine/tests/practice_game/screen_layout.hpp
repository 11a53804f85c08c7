#pragma once
// Where the game draws what the engine looks for, and which click point a click lands on.
// The tables are the engine's own at 2560x1440; the scaling to 1920x1080 is done here again
// (boxes truncated, points rounded half to even), as an independent check of the engine's.
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace practice {

struct layout {
    int width = 2560;
    int height = 1440;

    bool small() const { return width == 1920; }
    cv::Rect box(const std::string& region) const;          // an engine region at this size
    int point(const std::string& name) const;               // a click point coordinate at this size
    bool hits(int x, int y, const std::string& point_x, const std::string& point_y, int slack = 4) const;
    cv::Rect fixed(cv::Rect at_1440) const;                 // a fixed box of the detectors
    // The rejoin's own regions and menu buttons, scaled the same way.
    cv::Rect join_box(const std::string& region) const;
    int join_point(const std::string& name) const;
    bool join_hits(int x, int y, const std::string& button, int slack = 6) const;
};

// Every template the tests write, by file name; region is the box it is drawn in.
struct template_spec {
    std::string name;
    std::string region;
};
const std::vector<template_spec>& engine_templates();

// The template image of a name at a size: generated, deterministic, distinct per name.
cv::Mat template_image(const std::string& name, const layout& at);
// Draws a template at the centre of the visible part of its region; returns where it went.
cv::Rect draw_template(cv::Mat& frame, const std::string& name, const std::string& region, const layout& at);
// The same in one of `parts` side-by-side slices of its region, for two templates whose regions overlap.
cv::Rect draw_template(cv::Mat& frame, const std::string& name, const std::string& region, const layout& at, int part,
                       int parts);

// The same in its region moved by an offset (a context menu opened on another slot).
cv::Rect draw_template_moved(cv::Mat& frame, const std::string& name, const layout& at, cv::Point shift);

// An icon the engine looks for inside a slot (an engram's), and the picture of an item's stack:
// generated like the templates, square, sized for the slot.
cv::Mat icon_image(const std::string& name, const layout& at);
cv::Mat item_picture(const std::string& item, int side);
// Draws an image with its top left corner at a point; returns where it went.
cv::Rect draw_at(cv::Mat& frame, const cv::Mat& image, cv::Point at);

// The rejoin's templates (source/join_sim/assets/icons<size>/), drawn in its own regions.
const std::vector<std::string>& join_templates();
cv::Mat join_template_image(const std::string& name, const layout& at);
cv::Rect draw_join_template(cv::Mat& frame, const std::string& name, const layout& at);

// "1440", "1080" or "<W>x<H>": the engine's folder name of a size.
std::string size_folder(const layout& at);

}  // namespace practice
