// Where an item's icon matched, not only whether: the left strip item_locations or the
// item's own region, plainly grey (the mask admits every pixel).
#include "common/text.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/template_pipeline.hpp"

namespace source::utility::template_ {
namespace {

using source::logs::dudezlogs::logger;
constexpr const char* STRIP = "item_locations";

std::string location_text(const cv::Point& at) {
    return "(" + std::to_string(at.x) + ", " + std::to_string(at.y) + ")";
}

// Matches against an image that is already grey, so one capture can serve several items.
pipeline::match_result match_image(const cv::Mat& gray_roi, const pipeline::chosen_image& image) {
    return pipeline::best_match(gray_roi, image.image());
}

// The everything bound must agree with the mask used on the capture; masking only one of the two
// would lower the score of a true match.
pipeline::chosen_image item_image(const std::string& item) {
    return pipeline::choose_image("assets", item, pipeline::everything);
}

// A miss returns (0, 0), which is also a valid hit in the box's top-left corner, so callers must
// test found before using the location.
item_match counted(const std::string& item, const pipeline::match_result& m, double threshold) {
    if (pipeline::beats(m, threshold)) {
        logger.template_(item + " count found:" + common::float_text(m.score));
        return {true, m.location};
    }
    logger.template_(item + " count not found:" + common::float_text(m.score) + " threshold:" +
                     common::float_text(threshold));
    return {false, {0, 0}};
}

}  // namespace

// Equals item_save followed by item_load, with a new capture each time; for several items, one
// item_save avoids the repeated shots.
item_match item_counter(const std::string& item, double threshold) {
    const auto image = item_image(item);
    const cv::Mat grey = item_save();
    return counted(item, match_image(grey, image), threshold);
}

// Searches the item's own region, not the strip, so the item needs a table row. The image is
// chosen first because the box depends on whether it is a captured one. The point is relative to
// that box: for crop_plot at 1440, a match at (10, 5) lies at desktop pixel (1110, 255).
std::optional<cv::Point> return_location(const std::string& item, double threshold) {
    const auto image = item_image(item);
    const cv::Mat shot = pipeline::capture(item, pipeline::capture_rect(item, item, 0, 0, image.captured));
    const auto m = match_image(pipeline::masked_grey(shot, pipeline::everything), image);
    if (pipeline::beats(m, threshold)) {
        logger.template_(item + " found:" + common::float_text(m.score) + " at:" + location_text(m.location));
        return m.location;
    }
    logger.template_(item + " not found:" + common::float_text(m.score) + " threshold:" +
                     common::float_text(threshold));
    return std::nullopt;
}

cv::Mat item_save() {
    const cv::Mat shot = pipeline::capture(STRIP, pipeline::capture_rect(STRIP, STRIP));
    return pipeline::masked_grey(shot, pipeline::everything);
}

// Locations are relative to gray_roi, so they stay comparable between items loaded from the same
// image.
item_match item_load(const cv::Mat& gray_roi, const std::string& item, double threshold) {
    // Checked before the item's image is looked up, so a colour capture passed by mistake gets a
    // message naming item_save rather than the matcher's general one.
    if (gray_roi.type() != CV_8UC1) throw std::invalid_argument("item_load needs the one-channel grey image of item_save");
    return counted(item, match_image(gray_roi, item_image(item)), threshold);
}

}  // namespace source::utility::template_
