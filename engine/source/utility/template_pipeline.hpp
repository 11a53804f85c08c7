#pragma once
// The one matching pipeline under every template detector: region box, capture, HSV mask,
// grey, TM_CCOEFF_NORMED, best score. Shared by the detectors, the tests and the benchmark.
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <opencv2/core.hpp>

#include "source/utility/screen.hpp"

namespace source::utility::template_::pipeline {

// Lower end of the HSV mask; the upper end is always (255, 255, 255).
struct hsv_bound {
    int h = 0;
    int s = 0;
    int v = 0;
    friend bool operator==(const hsv_bound&, const hsv_bound&) = default;
};
inline constexpr hsv_bound bright_colour{0, 30, 200};  // check_template
inline constexpr hsv_bound everything{0, 0, 0};        // admits every pixel

struct match_result {
    double score = 0;
    cv::Point location;
    bool flat = false;  // the template was one grey level: no score means anything
};
// The verdict: strictly above the threshold, and never for a flat template.
inline bool beats(const match_result& m, double threshold) { return !m.flat && m.score > threshold; }

// The capture rectangle of a table row at the current size, corner shifted by (dx, dy) in
// screen pixels after scaling. custom_name is the name looked up at a custom size, and at a
// built-in size for an image captured there (see choose_image).
cv::Rect capture_rect(const std::string& table_name, const std::string& custom_name, int dx = 0, int dy = 0,
                      bool captured_image = false);

// Captures the box through the seam; refuses a box without pixels, naming the region.
cv::Mat capture(const std::string& region_name, const cv::Rect& box);

// cvtColor to HSV, inRange(lower, 255s), bitwise_and, cvtColor to grey, for BGR or BGRA.
cv::Mat masked_grey(const cv::Mat& image, hsv_bound lower);

namespace tiles {
struct match_plans;
std::shared_ptr<match_plans> make_match_plans();
}  // namespace tiles

// A template image read and masked like a capture.
struct masked_template {
    cv::Mat grey;
    bool flat = false;  // one grey level throughout: it correlates with nothing
    std::string path;      // as asked for, for messages
    std::string identity;  // absolute, for the cache and the once-per-file warning
    // What the fast match keeps between polls (tile layout, the template's spectrum), made
    // from grey at the first match of each capture size: grey is not changed after that.
    std::shared_ptr<tiles::match_plans> plans = tiles::make_match_plans();
};
// Decoded and masked once per file version: revalidated by size and modification time at
// every call, so a newly captured image is used at once. Throws template_image_error.
std::shared_ptr<const masked_template> load_template(const std::string& path, hsv_bound lower);
// The same, null when the file is not there (a decode failure still throws).
std::shared_ptr<const masked_template> find_template(const std::string& path, hsv_bound lower);

// The image a match uses at the window's size: the built-in file, or at the two built-in sizes
// the one captured under the window's size where the built-in folder has none. Only the files
// that are tried are looked at, at every call, so a capture made during a run is used at once.
struct chosen_image {
    std::shared_ptr<const masked_template> templ;  // null: failure holds why
    bool captured = false;  // the captured file stands in at a built-in size
    std::exception_ptr failure;
    // The image, or the failure rethrown: a caller captures its region first.
    const masked_template& image() const;
};
chosen_image choose_image(const std::string& assets_folder, const std::string& name, hsv_bound lower);
// The same under the rejoin's folder for the rejoin's window, or any other size.
chosen_image choose_image(const std::string& assets_folder, const screen::resolution& size, int width, int height,
                          const std::string& name, hsv_bound lower);
void clear_template_cache();
// An image file (UTF-8 path, relative to the bot folder) as BGR; empty when it is missing or not an
// image. Read through std::filesystem: OpenCV's own file calls take ANSI names on Windows.
cv::Mat read_image_file(const std::string& path);

// Best TM_CCOEFF_NORMED score of the template over the grey capture and its first position in
// row-major order; large captures are matched in tiles on a small thread pool, small ones on
// the calling thread.
// A flat template scores 0 at (0, 0) and is reported once by a warning.
match_result best_match(const cv::Mat& grey_capture, const masked_template& templ);
// The same for a colour capture, masked and turned grey in one pass over its pixels.
match_result best_match_in_capture(const cv::Mat& capture, hsv_bound lower, const masked_template& templ);
// One plain matchTemplate call over the whole capture.
match_result match_single(const cv::Mat& grey_capture, const cv::Mat& grey_template);
// The banded match itself, with a given number of bands (clamped to the rows there are).
match_result match_banded(const cv::Mat& grey_capture, const cv::Mat& grey_template, int bands);

// The whole pipeline for one region and template.
struct match_request {
    std::string table_name;     // looked up in roi_regions first
    std::string custom_name;    // looked up in the capture file at a custom size
    std::string template_name;  // assets/icons<res>/<template_name>.png
    hsv_bound lower;
    int dx = 0;
    int dy = 0;
};
match_result run(const match_request& request);

namespace testing {
// Scripted screens: the score of a request's template after its region is captured and its
// image read, or nothing for the real match. Empty: every match is real.
using score_source = std::function<std::optional<match_result>(const match_request&)>;
void set_score_source(score_source source);
}  // namespace testing

}  // namespace source::utility::template_::pipeline
