// The crafting panel's result grid read from one capture: which engram slot shows an icon,
// and how many slots hold crafted stacks. Lengths follow the screen height (1440 lines = 1).
#include <algorithm>
#include <iomanip>
#include <limits>
#include <sstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "common/numbers.hpp"
#include "platform/clock.hpp"
#include "source/dudez_bot/industry_seams.hpp"
#include "source/dudez_bot/polymer.hpp"
#include "source/dudez_bot/polymer_grid.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/settings.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/template_pipeline.hpp"
#include "source/utility/variables.hpp"
#include "source/utility/vision_seams.hpp"

namespace source::dudez_bot::polymer {
namespace {

using logs::dudezlogs::logger;
namespace vision = utility::vision_seams;

// Halves go to the even neighbour, so 76.5 becomes 76 and 37.5 becomes 38. The slot geometry below
// depends on this at heights such as 1080.
int nearest(double value) { return static_cast<int>(common::round_half_even_int(value)); }

// Dropping the alpha channel leaves three channels, the blue one first, as blue_of and the
// template match expect.
cv::Mat capture_bgr(const cv::Rect& box) {
    const cv::Mat bgra = vision::grab_region(box.x, box.y, box.width, box.height);
    cv::Mat bgr;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

// The part of the image inside the box, or an empty image when none is.
cv::Mat patch(const cv::Mat& image, const cv::Rect& wanted) {
    // A box partly outside is cut to the overlap, and a negative width or height ends up empty
    // too. The result is a view of the same pixels, not a copy.
    const cv::Rect cut = wanted & cv::Rect(0, 0, image.cols, image.rows);
    if (cut.width <= 0 || cut.height <= 0) return {};
    return image(cut);
}

// Population standard deviation of a one-channel patch, held as 32-bit reals.
float deviation(const cv::Mat& one_channel) {
    cv::Mat real;
    one_channel.convertTo(real, CV_32F);
    cv::Scalar mean, stddev;
    cv::meanStdDev(real, mean, stddev);
    return static_cast<float>(stddev[0]);
}

cv::Mat blue_of(const cv::Mat& bgr) {
    cv::Mat blue;
    cv::extractChannel(bgr, blue, 0);
    return blue;
}

std::string two_decimals(double value) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(2) << value;
    return text.str();
}

double lag() { return settings::current().lag_offset; }

}  // namespace

namespace grid {

// Gives 1 at 1440 lines and 0.75 at 1080, where the pitch becomes 93 pixels.
double scale() { return vision::screen_height() / 1440.0; }
double pitch() { return 124 * scale(); }

// Starts half a pitch left of and above the first slot's centre. At 1440 lines, a first slot at
// (500, 400) with 6 x 4 slots gives the corner (438, 338) and a size of 744 x 496.
cv::Rect capture_box(int first_x, int first_y, int cols, int rows) {
    const double p = pitch();
    // Truncated toward zero, as the box is cut from the slot centre.
    return {static_cast<int>(first_x - p / 2), static_cast<int>(first_y - p / 2), static_cast<int>(cols * p),
            static_cast<int>(rows * p)};
}

// Each position is rounded once from the exact product, so rounding doesn't add up across the
// grid. Cell (0, 0) gives x 102, y 50, 12 x 20 at 1440 lines, and x 76, y 38, 9 x 15 at 1080.
cv::Rect engram_strip(int row, int col) {
    const double s = scale();
    const double p = pitch();
    const int px = nearest(col * p + p / 2 + 40 * s);
    const int py = nearest(row * p + p / 2 - 12 * s);
    return {px, py, nearest(12 * s), nearest(20 * s)};
}

// The strip is the same one engram_strip gives, shifted by the margin m because it is measured
// from the inner square. At 1440 lines m is 10, the inner side 104, the icon area 54 x 54 from
// (25, 25), and the strip starts at (92, 40), its right edge meeting the square's at 104.
count_cell count_parts(int row, int col) {
    const double s = scale();
    const double p = pitch();
    const int m = nearest(10 * s);
    const int side = nearest(p) - 2 * m;
    const int c = nearest(25 * s);
    count_cell cell;
    cell.inner = {nearest(col * p) + m, nearest(row * p) + m, side, side};
    cell.icon_area = {c, c, side - 2 * c, side - 2 * c};
    cell.strip = {nearest(p / 2 + 40 * s) - m, nearest(p / 2 - 12 * s) - m, nearest(12 * s), nearest(20 * s)};
    return cell;
}

// An engram slot is told by the variation in its background strip; a flat strip, or one wholly
// outside the capture, answers no.
bool is_engram(const cv::Mat& capture, int row, int col) {
    const cv::Mat strip = patch(blue_of(capture), engram_strip(row, col));
    return !strip.empty() && deviation(strip) >= ENGRAM_BG_MIN_STD;
}

// A position in the score map is where the icon's top left corner would lie in the capture. Each
// cell is therefore searched only around the corner of an icon centred in it, and the highest peak
// of all cells wins.
std::optional<std::pair<int, int>> choose_slot(const std::string& icon_name, const cv::Mat& scores,
                                               const cv::Mat& capture, cv::Size icon, int first_x, int first_y) {
    const double p = pitch();
    // An icon 80 wide at 1440 lines sits 22 pixels in from the cell's edge, so in column 2 its
    // corner is expected at x = 270 and searched from 258 to 282.
    const double off_x = (p - icon.width) / 2;
    const double off_y = (p - icon.height) / 2;
    // 12 pixels at 1440 lines and 9 at 1080; the floor of 4 keeps some play on very small screens.
    const int tol = std::max(4, nearest(12 * scale()));
    double best_val = -1.0;
    std::optional<std::pair<int, int>> best_cell;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 6; ++col) {
            // Leaves out cells without an engram background, so a crafted stack showing the same
            // icon can't be chosen.
            if (!is_engram(capture, row, col)) continue;
            const int cx = nearest(col * p + off_x);
            const int cy = nearest(row * p + off_y);
            // Clamped before the width is worked out, so the window shrinks instead of sliding: an
            // expected corner at 5 with a tolerance of 12 covers 0 to 17.
            const int x0 = std::max(0, cx - tol);
            const int y0 = std::max(0, cy - tol);
            const cv::Mat window = patch(scores, cv::Rect(x0, y0, cx + tol - x0 + 1, cy + tol - y0 + 1));
            // The score map is smaller than the capture by the icon's size less one, so a window
            // can fall outside it.
            if (window.empty()) continue;
            double peak = 0;
            cv::minMaxLoc(window, nullptr, &peak);
            if (peak > best_val) {  // equal peaks: the cell visited first stays
                best_val = peak;
                best_cell = std::pair{row, col};
            }
        }
    }
    const std::string cell = best_cell ? "(" + std::to_string(best_cell->first) + ", " +
                                             std::to_string(best_cell->second) + ")"
                                       : "None";
    // Logged before the threshold is applied, so a near miss shows its cell and score.
    logger.debug("_find_slot_by_icon(" + icon_name + "): best slot " + cell + " match " + two_decimals(best_val) +
                 " (need 0.88)");
    if (!best_cell || best_val < SLOT_ICON_THRESHOLD) return std::nullopt;
    // The cell is held as (row, column), so its second part goes with x. Cell (1, 2) from a first
    // slot at (500, 400) at 1440 lines gives (748, 524).
    return std::pair{nearest(first_x + best_cell->second * p), nearest(first_y + best_cell->first * p)};
}

}  // namespace grid

std::optional<std::pair<int, int>> _find_slot_by_icon(const std::string& icon_name, int first_x, int first_y) {
    const std::string path = utility::template_::template_path(icon_name);
    const cv::Mat icon = utility::template_::pipeline::read_image_file(path);
    // A missing or unreadable image ends the search before the screen is captured.
    if (icon.empty()) {
        logger.error("_find_slot_by_icon(): missing template " + path);
        return std::nullopt;
    }
    const cv::Mat capture = capture_bgr(grid::capture_box(first_x, first_y, 6, 4));
    cv::Mat scores;
    cv::matchTemplate(capture, icon, scores, cv::TM_CCOEFF_NORMED);
    return grid::choose_slot(icon_name, scores, capture, icon.size(), first_x, first_y);
}

// Counts the slots that have a flat background strip and a varied icon area: the first rules out
// engrams, the second empty slots.
int _count_result_items(const std::string& suffix, int cols, int rows) {
    const int first_x = utility::variables::get_pixel_loc("craft_search_slot" + suffix + "_x");
    const int first_y = utility::variables::get_pixel_loc("craft_search_slot" + suffix + "_y");
    // Takes the pointer above the grid before the capture, then gives the screen a lag-scaled
    // moment to settle.
    industry_seams::current().move_mouse(first_x, first_y - 250);
    platform::sleep(0.3 * lag());

    const cv::Mat capture = capture_bgr(grid::capture_box(first_x, first_y, cols, rows));
    int items = 0;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            const grid::count_cell cell = grid::count_parts(row, col);
            const cv::Mat inner = patch(capture, cell.inner);
            if (inner.empty()) continue;
            cv::Mat grey;
            cv::cvtColor(inner, grey, cv::COLOR_BGR2GRAY);
            const int c = cell.icon_area.x;  // the border, on each side of what the capture holds
            // Measured from the real size of the inner square, which may have been cut at the
            // capture's edge. If less than two borders remain, the size turns negative and patch
            // returns an empty image.
            const cv::Mat icon_area = patch(grey, cv::Rect(c, c, grey.cols - 2 * c, grey.rows - 2 * c));
            // An empty icon area has no deviation to speak of: never a stack.
            const float icon_std = icon_area.empty() ? std::numeric_limits<float>::quiet_NaN() : deviation(icon_area);
            const cv::Mat strip = patch(blue_of(inner), cell.strip);
            const float bg_std = strip.empty() ? 0.0f : deviation(strip);
            // A comparison with NaN is false, so a cell without an icon area isn't counted. A
            // missing strip counts as flat and leaves the decision to the icon.
            if (bg_std < ITEM_BG_MAX_STD && icon_std > ITEM_ICON_MIN_STD) ++items;
        }
    }
    return items;
}

}  // namespace source::dudez_bot::polymer
