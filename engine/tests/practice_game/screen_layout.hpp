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
};

// Every template the tests write, by file name; region is the box it is drawn in.
struct template_spec {
    std::string name;
    std::string region;
};
const std::vector<template_spec>& engine_templates();

// The template image of a name at a size: generated, deterministic, distinct per name.
cv::Mat template_image(const std::string& name, const layout& at);
// Draws a template at the centre of the visible part of its region.
void draw_template(cv::Mat& frame, const std::string& name, const std::string& region, const layout& at);

}  // namespace practice
