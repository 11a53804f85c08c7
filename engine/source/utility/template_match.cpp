// TM_CCOEFF_NORMED over a grey capture: one call for small captures, overlapping bands on
// the pool for large ones. A band covers a run of score rows plus the template's height
// minus one image rows, so each position is scored over the same pixels as in one call.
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

namespace source::utility::template_::pipeline {
namespace {

using source::logs::dudezlogs::logger;

// Below this many capture pixels one call is as quick as handing bands to threads.
constexpr int BANDED_FROM_PIXELS = 160'000;
// Fewer score rows than this per band and the overlap costs more than the thread gains.
constexpr int MIN_BAND_ROWS = 48;

void check_shapes(const cv::Mat& grey_capture, const cv::Mat& grey_template, const std::string& path) {
    if (grey_capture.type() != CV_8UC1 || grey_template.type() != CV_8UC1) {
        throw std::invalid_argument("template matching needs one-channel 8-bit images");
    }
    if (grey_template.cols > grey_capture.cols || grey_template.rows > grey_capture.rows) {
        throw std::runtime_error("template " + (path.empty() ? std::string("image") : path) + " (" +
                                 std::to_string(grey_template.cols) + " x " + std::to_string(grey_template.rows) +
                                 ") is larger than the captured region (" + std::to_string(grey_capture.cols) + " x " +
                                 std::to_string(grey_capture.rows) + ")");
    }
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

match_result match_banded(const cv::Mat& grey_capture, const cv::Mat& grey_template, int bands) {
    check_shapes(grey_capture, grey_template, "");
    const int score_rows = grey_capture.rows - grey_template.rows + 1;
    bands = std::clamp(bands, 1, score_rows);
    if (bands == 1) return match_single(grey_capture, grey_template);

    std::vector<match_result> results(static_cast<std::size_t>(bands));
    std::vector<std::function<void()>> jobs;
    jobs.reserve(results.size());
    for (int i = 0; i < bands; ++i) {
        const int first = static_cast<int>(static_cast<long long>(score_rows) * i / bands);
        const int last = static_cast<int>(static_cast<long long>(score_rows) * (i + 1) / bands);
        jobs.emplace_back([&, i, first, last] {
            const cv::Mat band = grey_capture.rowRange(first, last + grey_template.rows - 1);
            match_result r = match_single(band, grey_template);
            r.location.y += first;
            results[static_cast<std::size_t>(i)] = r;
        });
    }
    band_pool::instance().run_all(jobs);

    // Bands run top to bottom and each reports its first maximum, so keeping the earlier band
    // on a tie gives the first maximum in row-major order, as one call would.
    match_result best = results.front();
    for (std::size_t i = 1; i < results.size(); ++i) {
        if (results[i].score > best.score) best = results[i];
    }
    return best;
}

match_result best_match(const cv::Mat& grey_capture, const masked_template& templ) {
    check_shapes(grey_capture, templ.grey, templ.path);
    if (templ.flat) {
        warn_flat_once(templ);
        return {0.0, {0, 0}, true};
    }
    const int score_rows = grey_capture.rows - templ.grey.rows + 1;
    if (grey_capture.total() < static_cast<std::size_t>(BANDED_FROM_PIXELS) || score_rows < 2 * MIN_BAND_ROWS) {
        return match_single(grey_capture, templ.grey);
    }
    const int bands = std::min(band_pool::instance().width(), score_rows / MIN_BAND_ROWS);
    return match_banded(grey_capture, templ.grey, bands);
}

}  // namespace source::utility::template_::pipeline
