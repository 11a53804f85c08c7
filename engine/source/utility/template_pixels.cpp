// Brightness, the orange ready point and the white travel flash: one capture, one number.
#include <opencv2/imgproc.hpp>

#include "common/text.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/template_pipeline.hpp"
#include "source/utility/template_regions_internal.hpp"

namespace source::utility::template_ {
namespace {

using source::logs::dudezlogs::logger;

// The flash box is fixed in desktop pixels at every window size.
const cv::Rect WHITE_FLASH_BOX{500, 500, 100, 100};
constexpr double WHITE_FLASH_PERCENT = 80;
const cv::Scalar ORANGE_LOWER{10, 211, 50};
const cv::Scalar ORANGE_UPPER{15, 255, 100};

// Only the corner of the 1x1 ready point scales at 1080, so it stays one pixel.
cv::Rect orange_box() {
    const RoiRegion& row = region("orange");
    if (detail::at_resolution(1440)) return {row.start_x, row.start_y, row.width, row.height};
    if (detail::at_resolution(1080)) {
        return {static_cast<int>(row.start_x * 0.75), static_cast<int>(row.start_y * 0.75), row.width, row.height};
    }
    return _resolve_custom_roi("orange");
}

}  // namespace

double roi_brightness(const std::string& item) {
    const cv::Mat shot = pipeline::capture(item, region_box(item));
    cv::Mat grey;
    cv::cvtColor(shot, grey, cv::COLOR_BGR2GRAY);
    // Sum over count: cv::mean multiplies by a reciprocal and misses 255.0 for a white box.
    return cv::sum(grey)[0] / static_cast<double>(grey.total());
}

bool check_teleporter_orange() {
    const cv::Mat shot = pipeline::capture("orange", orange_box());
    cv::Mat hsv;
    cv::cvtColor(shot, hsv, cv::COLOR_BGR2HSV);
    cv::Mat mask;
    cv::inRange(hsv, ORANGE_LOWER, ORANGE_UPPER, mask);
    const bool orange = cv::countNonZero(mask) > 0;
    logger.template_("check orange " + common::bool_text(orange));
    return orange;
}

bool white_flash() {
    const cv::Mat shot =
        pipeline::capture("white flash", WHITE_FLASH_BOX);
    // Every channel counts, alpha included: each pixel gives four values to the total.
    const cv::Mat values = shot.reshape(1);
    const auto total = static_cast<double>(values.total());
    const auto white = static_cast<double>(cv::countNonZero(values == 255));
    const double percentage = white / total * 100;
    const bool flash = percentage >= WHITE_FLASH_PERCENT;
    logger.template_("white flash " + common::bool_text(flash));
    return flash;
}

}  // namespace source::utility::template_
