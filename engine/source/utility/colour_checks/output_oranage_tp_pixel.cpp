/*
 * Grabs one pixel of the screen, converts it to HSV, prints the three values through triple_text
 * and returns them.
 */
#include "source/utility/colour_checks/output_oranage_tp_pixel.hpp"

#include <algorithm>
#include <string>

#include <opencv2/imgproc.hpp>

#include "source/utility/vision_seams.hpp"

namespace source::utility::colour_checks::output_oranage_tp_pixel {

// The first loop finds the widest number and the second pads the others to it on the left: {7, 42,
// 9} has width 2 and gives "[ 7 42  9]".
std::string triple_text(const std::array<std::uint8_t, 3>& values) {
    std::size_t width = 0;
    for (const auto v : values) width = std::max(width, std::to_string(v).size());
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string text = std::to_string(values[i]);
        if (i > 0) out += ' ';
        out += std::string(width - text.size(), ' ') + text;
    }
    return out + "]";
}

std::array<std::uint8_t, 3> get_orange_pixel() {
    namespace seams = source::utility::vision_seams;
    const auto res = seams::screen_resolution();
    const bool at_1080 = res == 1080;
    // Other sizes read the 2560x1440 point as it is: the printer has no custom lookup.
    const double x = at_1080 ? orange.x * 0.75 : orange.x;
    const double y = at_1080 ? orange.y * 0.75 : orange.y;
    // The casts drop the fraction left by the scaling: at 1080 the point (705, 290) becomes
    // (528.75, 217.5), and pixel (528, 217) is read.
    const cv::Mat shot = seams::grab_region(static_cast<int>(x), static_cast<int>(y), 1, 1);
    cv::Mat hsv;
    cv::cvtColor(shot, hsv, cv::COLOR_BGR2HSV);
    const auto pixel = hsv.at<cv::Vec3b>(0, 0);
    const std::array<std::uint8_t, 3> values{pixel[0], pixel[1], pixel[2]};
    seams::print_line(triple_text(values) + " -> these colours should be put into xxxxxx location in xxxx file");
    return values;
}

}  // namespace source::utility::colour_checks::output_oranage_tp_pixel
