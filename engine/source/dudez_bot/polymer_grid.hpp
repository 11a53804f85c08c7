#pragma once
// The crafting panel's result grid in pixels, and the icon search's choice on a given
// correlation map: the pieces of the slot icon search and the stack count, apart from the
// capture, so each rule can be looked at alone.
#include <optional>
#include <string>
#include <utility>

#include <opencv2/core.hpp>

namespace source::dudez_bot::polymer::grid {

// Lengths at the measured screen height: s = height / 1440, the slot pitch 124 x s.
double scale();
double pitch();
// The capture box of a cols x rows grid whose first slot is centred at (first_x, first_y).
cv::Rect capture_box(int first_x, int first_y, int cols, int rows);
// The icon search's engram probe strip of a cell, in capture coordinates.
cv::Rect engram_strip(int row, int col);
// The stack count's pieces of a cell: the inner square in capture coordinates, and the icon
// area and background strip inside it.
struct count_cell {
    cv::Rect inner;
    cv::Rect icon_area;
    cv::Rect strip;
};
count_cell count_parts(int row, int col);
// True when the strip of the blue channel has a deviation of at least 6.0 (cut to the capture).
bool is_engram(const cv::Mat& capture_bgr, int row, int col);
// The chosen slot's centre for a correlation map of an icon of that size over the 6 x 4
// capture, or nothing; logs the choice at DEBUG under the icon's name.
std::optional<std::pair<int, int>> choose_slot(const std::string& icon_name, const cv::Mat& scores,
                                               const cv::Mat& capture_bgr, cv::Size icon, int first_x, int first_y);

}  // namespace source::dudez_bot::polymer::grid
