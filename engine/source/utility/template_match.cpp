// TM_CCOEFF_NORMED over a grey capture. A poll goes through the tiled fast path (see
// template_tiles.cpp); the plain call and the banded match stay for callers that want them. A
// band covers a run of score rows plus the template's height minus one image rows, so each
// position is scored over the same pixels as in one call.
#include <algorithm>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "source/logs/dudezlogs.hpp"
#include "source/utility/band_pool.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/template_pipeline.hpp"
#include "source/utility/template_tiles.hpp"

namespace source::utility::template_::pipeline {
namespace {

using source::logs::dudezlogs::logger;

void check_fits(const cv::Size& capture, const cv::Mat& grey_template, const std::string& path) {
    if (grey_template.cols > capture.width || grey_template.rows > capture.height) {
        throw std::runtime_error("template " + (path.empty() ? std::string("image") : path) + " (" +
                                 std::to_string(grey_template.cols) + " x " + std::to_string(grey_template.rows) +
                                 ") is larger than the captured region (" + std::to_string(capture.width) + " x " +
                                 std::to_string(capture.height) + ")");
    }
}

void check_shapes(const cv::Mat& grey_capture, const cv::Mat& grey_template, const std::string& path) {
    if (grey_capture.type() != CV_8UC1 || grey_template.type() != CV_8UC1) {
        throw std::invalid_argument("template matching needs one-channel 8-bit images");
    }
    check_fits(grey_capture.size(), grey_template, path);
}

void warn_flat_once(const masked_template& templ) {
    static std::mutex mutex;
    static std::set<std::string> warned;
    {
        std::lock_guard lock(mutex);
        if (!warned.insert(templ.identity).second) return;
    }
    logger.warning("template " + templ.path +
                   " is one flat grey level after masking; it would score 1.0 everywhere, so it is never counted "
                   "as found");
}

}  // namespace

match_result match_single(const cv::Mat& grey_capture, const cv::Mat& grey_template) {
    check_shapes(grey_capture, grey_template, "");
    cv::Mat scores;
    cv::matchTemplate(grey_capture, grey_template, scores, cv::TM_CCOEFF_NORMED);
    double low = 0;
    double high = 0;
    cv::Point low_at;
    cv::Point high_at;
    cv::minMaxLoc(scores, &low, &high, &low_at, &high_at);
    return {high, high_at};
}

namespace {

// grey_rows(first, end) gives the grey image rows [first, end); each band asks for its own
// rows, so masking runs on the pool too.
template <class GreyRows>
match_result banded(const GreyRows& grey_rows, int image_rows, const cv::Mat& grey_template, int bands) {
    const int score_rows = image_rows - grey_template.rows + 1;
    bands = std::clamp(bands, 1, score_rows);
    std::vector<match_result> results(static_cast<std::size_t>(bands));
    std::vector<std::function<void()>> jobs;
    jobs.reserve(results.size());
    for (int i = 0; i < bands; ++i) {
        const int first = static_cast<int>(static_cast<long long>(score_rows) * i / bands);
        const int last = static_cast<int>(static_cast<long long>(score_rows) * (i + 1) / bands);
        jobs.emplace_back([&, i, first, last] {
            match_result r = match_single(grey_rows(first, last + grey_template.rows - 1), grey_template);
            r.location.y += first;
            results[static_cast<std::size_t>(i)] = r;
        });
    }
    if (bands == 1) {
        jobs.front()();
    } else {
        band_pool::instance().run_all(jobs);
    }
    // Bands run top to bottom and each reports its first maximum, so keeping the earlier band
    // on a tie gives the first maximum in row-major order, as one call would.
    match_result best = results.front();
    for (std::size_t i = 1; i < results.size(); ++i) {
        if (results[i].score > best.score) best = results[i];
    }
    return best;
}

}  // namespace

match_result match_banded(const cv::Mat& grey_capture, const cv::Mat& grey_template, int bands) {
    check_shapes(grey_capture, grey_template, "");
    return banded([&](int first, int end) { return grey_capture.rowRange(first, end); }, grey_capture.rows,
                  grey_template, bands);
}

match_result best_match(const cv::Mat& grey_capture, const masked_template& templ) {
    check_shapes(grey_capture, templ.grey, templ.path);
    if (templ.flat) {
        warn_flat_once(templ);
        return {0.0, {0, 0}, true};
    }
    return tiles::tiled_match_grey(grey_capture, templ);
}

match_result best_match_in_capture(const cv::Mat& capture, hsv_bound lower, const masked_template& templ) {
    if (capture.depth() != CV_8U || (capture.channels() != 3 && capture.channels() != 4)) {
        throw std::invalid_argument("a capture is an 8-bit BGR or BGRA image");
    }
    check_fits(capture.size(), templ.grey, templ.path);
    if (templ.flat) {
        warn_flat_once(templ);
        return {0.0, {0, 0}, true};
    }
    return tiles::tiled_match_colour(capture, lower, templ);
}

}  // namespace source::utility::template_::pipeline
