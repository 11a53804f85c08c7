// Capture rectangle, capture and masking of the matching pipeline.
#include "source/utility/template_pipeline.hpp"

#include <algorithm>
#include <mutex>

#include <opencv2/imgproc.hpp>

#include "source/utility/template_.hpp"
#include "source/utility/template_regions_internal.hpp"
#include "source/utility/vision_seams.hpp"

namespace source::utility::template_::pipeline {

cv::Rect capture_rect(const std::string& table_name, const std::string& custom_name, int dx, int dy,
                      bool captured_image) {
    const RoiRegion& row = region(table_name);
    cv::Rect box = detail::scaled_box(row, custom_name, captured_image);
    box.x += dx;
    box.y += dy;
    return box;
}

cv::Mat capture(const std::string& region_name, const cv::Rect& box) {
    if (box.width <= 0 || box.height <= 0) {
        throw region_empty_error("region '" + region_name + "' resolves to " + std::to_string(box.width) + " x " +
                                 std::to_string(box.height) + " pixels at " + detail::resolution_text() +
                                 ", which holds nothing to capture");
    }
    return vision_seams::grab_region(box.x, box.y, box.width, box.height);
}

namespace {

// A view of the size asked for into a buffer that only grows, so bands a row apart in
// height reuse one allocation.
cv::Mat scratch(cv::Mat& buffer, const cv::Size& size, int type) {
    if (buffer.type() != type || buffer.cols < size.width || buffer.rows < size.height) {
        buffer.create(std::max(buffer.rows, size.height), std::max(buffer.cols, size.width), type);
    }
    return buffer(cv::Rect(0, 0, size.width, size.height));
}

}  // namespace

cv::Mat masked_grey(const cv::Mat& image, hsv_bound lower) {
    cv::Mat grey;
    if (lower == everything) {
        // Every 8-bit HSV value lies within (0, 0, 0)..(255, 255, 255): the mask keeps all.
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
        return grey;
    }
    // Kept per thread: fresh buffers this size cost more in page faults than the conversion.
    thread_local cv::Mat hsv_buffer;
    thread_local cv::Mat mask_buffer;
    cv::Mat hsv = scratch(hsv_buffer, image.size(), CV_8UC3);
    cv::Mat mask = scratch(mask_buffer, image.size(), CV_8UC1);
    cv::cvtColor(image, hsv, cv::COLOR_BGR2HSV);
    cv::inRange(hsv, cv::Scalar(lower.h, lower.s, lower.v), cv::Scalar(255, 255, 255), mask);
    // Grey of a pixel zeroed on all channels is 0, so masking after the grey conversion is
    // the same image as masking the colour image first, at a quarter of the work.
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    cv::bitwise_and(grey, mask, grey);
    return grey;
}

namespace {

std::mutex score_source_lock;
testing::score_source scripted_scores;

std::optional<match_result> scripted_score(const match_request& request) {
    testing::score_source source;
    {
        std::lock_guard guard(score_source_lock);
        source = scripted_scores;
    }
    return source ? source(request) : std::nullopt;
}

}  // namespace

match_result run(const match_request& request) {
    const chosen_image image = choose_image("assets", request.template_name, request.lower);
    const cv::Rect box =
        capture_rect(request.table_name, request.custom_name, request.dx, request.dy, image.captured);
    const cv::Mat shot = capture(request.custom_name, box);
    const masked_template& templ = image.image();
    if (auto scripted = scripted_score(request)) return *scripted;
    return best_match_in_capture(shot, request.lower, templ);
}

void testing::set_score_source(score_source source) {
    std::lock_guard guard(score_source_lock);
    scripted_scores = std::move(source);
}

}  // namespace source::utility::template_::pipeline
