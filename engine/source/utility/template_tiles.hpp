#pragma once
// The poll's fast path under best_match: the capture masked and turned grey in one pass, and
// TM_CCOEFF_NORMED assembled from OpenCV's DFT primitives in tiles, with the template's
// spectrum kept between polls. Scores are OpenCV's formula on exact window sums; they differ
// from one matchTemplate call only by the rounding of the float transforms.
#include <memory>
#include <mutex>
#include <vector>

#include <opencv2/core.hpp>

#include "source/utility/template_pipeline.hpp"

namespace source::utility::template_::pipeline::tiles {

// masked_grey of an 8-bit BGR or BGRA image written into grey (same size, CV_8UC1), touching
// each pixel once. False, with grey untouched, for a bound on hue, which needs the full HSV
// conversion.
bool fused_masked_grey(const cv::Mat& image, hsv_bound lower, cv::Mat& grey);

// How a capture of one size is cut into tiles, and the template's spectrum at the tile's
// transform size.
struct match_plan;
// Whether polls with this plan hand work to the pool; small captures run on the calling thread.
bool uses_pool(const match_plan& plan);

// The plans of one template, by capture size, kept with the template so the next poll of the
// same region finds its plan made.
struct match_plans {
    std::shared_ptr<const match_plan> get(const cv::Mat& grey_template, const cv::Size& capture);

    std::mutex mutex;
    std::vector<std::shared_ptr<const match_plan>> made;  // newest last, a few sizes kept
};

// The best score and its first position in row-major order. The colour overload masks the
// capture first (on the pool for large captures); the grey one matches the image as it is.
match_result tiled_match_colour(const cv::Mat& capture, hsv_bound lower, const masked_template& templ);
match_result tiled_match_grey(const cv::Mat& grey_capture, const masked_template& templ);

}  // namespace source::utility::template_::pipeline::tiles
