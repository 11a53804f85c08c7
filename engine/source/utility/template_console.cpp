// The console strips: two thin full-width bands that the open console fills with one grey,
// and the bounds file that says which grey levels are the console's.
#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>

#include <opencv2/imgproc.hpp>

#include "common/text.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/template_pipeline.hpp"
#include "source/utility/template_regions_internal.hpp"

namespace source::utility::template_ {
namespace {

using source::logs::dudezlogs::logger;

// The file keeps the line break of the platform it was written on.
#if defined(_WIN32)
constexpr const char* LINE_BREAK = "\r\n";
#else
constexpr const char* LINE_BREAK = "\n";
#endif

constexpr double STRIP_PERCENT = 80;
constexpr int SAME_COLOUR_SAMPLES = 50;

// The number is for comparing; the text is only for messages.
struct bound {
    double value = 0;
    std::string text;  // as the file wrote it, for the log
};

struct console_bounds {
    bound upper;
    bound lower;
};

// Guards loaded_bounds, which load() replaces and the strip checks read.
std::mutex bounds_mutex;
std::optional<console_bounds> loaded_bounds;

// Returns a copy, so a check compares all its pixels with one pair of bounds and holds no lock
// while it does, even if load() runs meanwhile.
console_bounds current_bounds() {
    std::lock_guard lock(bounds_mutex);
    if (!loaded_bounds) throw console_bounds_error("the console bounds have not been loaded");
    return *loaded_bounds;
}

// Accepts JSON numbers only, whole or fractional: 30 passes, while the string "30" is refused with
// the field's name in the error.
bound read_bound(const common::json& record, const char* name) {
    const auto it = record.find(name);
    if (it == record.end()) {
        throw console_bounds_error(std::string(CONSOLE_FILE) + ": the first record has no \"" + name + "\"");
    }
    if (!it->is_number()) {
        throw console_bounds_error(std::string(CONSOLE_FILE) + ": \"" + name + "\" is not a number");
    }
    return {it->get<double>(), common::compact_json(*it)};
}

// Each way the file can be unusable gets its own message, since load() lets the error stop the
// start. Only the first record is read; later ones are ignored.
console_bounds read_bounds_file() {
    const auto result = common::read_json(CONSOLE_FILE);
    const std::string file(CONSOLE_FILE);
    switch (result.outcome) {
        case common::read_outcome::missing:
            throw console_bounds_error(file + ": the console bounds file is missing");
        case common::read_outcome::blank:
            throw console_bounds_error(file + ": the console bounds file is empty");
        case common::read_outcome::malformed:
        case common::read_outcome::unreadable:
            throw console_bounds_error(result.error);
        case common::read_outcome::document:
            break;
    }
    const common::json& doc = result.document;
    if (!doc.is_array()) throw console_bounds_error(file + ": the console bounds file is not a list of records");
    if (doc.empty()) throw console_bounds_error(file + ": the console bounds file holds no record");
    if (!doc.front().is_object()) throw console_bounds_error(file + ": the first record is not an object");
    bound upper = read_bound(doc.front(), "upper_bound");
    bound lower = read_bound(doc.front(), "lower_bound");
    return {std::move(upper), std::move(lower)};
}

// The 1080 box is given separately because it is not the 1440 box scaled: 1419 x 0.75 would be row
// 1064, but the bottom strip uses 1059. Other sizes need a captured region under the strip's name,
// and its absence throws.
cv::Mat strip(const char* name, const cv::Rect& at_1440, const cv::Rect& at_1080) {
    if (detail::at_resolution(1440)) return pipeline::capture(name, at_1440);
    if (detail::at_resolution(1080)) return pipeline::capture(name, at_1080);
    return pipeline::capture(name, _resolve_custom_roi(name));
}

cv::Mat grey_of(const cv::Mat& roi) {
    cv::Mat grey;
    cv::cvtColor(roi, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

// Both ends count as inside: with bounds 20 and 40, levels 20 and 40 pass and 41 does not.
bool within(double level, const console_bounds& b) { return b.lower.value <= level && level <= b.upper.value; }

}  // namespace

// The file is read before the lock is taken and before anything is stored, so a failed read leaves
// the earlier bounds in place. The capture map has been reset by then in either case.
void load() {
    detail::reset_custom_roi_cache();
    console_bounds fresh = read_bounds_file();
    std::lock_guard lock(bounds_mutex);
    loaded_bounds = std::move(fresh);
}

double upper_console_bound() { return current_bounds().upper.value; }
double lower_console_bound() { return current_bounds().lower.value; }

// Lenient where load() is strict: any read failure gives an empty array, and a document of the
// wrong shape is returned unchecked.
common::json get_file() {
    const auto result = common::read_json(CONSOLE_FILE);
    if (result.ok()) return result.document;
    return common::json::array();
}

common::json get_bounds() { return get_file(); }

// Replaces the whole file with one record, so other records or fields in it are lost. The lower
// bound comes first here; two swapped integers would compile without complaint.
void set_bounds(int lower_bound, int upper_bound) {
    common::json record = common::json::object();
    record["upper_bound"] = upper_bound;
    record["lower_bound"] = lower_bound;
    common::write_options options;
    options.line_ending = LINE_BREAK;
    common::write_json(CONSOLE_FILE, common::json::array({record}), options);
}

cv::Mat console_strip_bottom() { return strip("console_strip_bottom", {0, 1419, 2560, 2}, {0, 1059, 1920, 2}); }

cv::Mat console_strip_middle() { return strip("console_strip_middle", {0, 1065, 2560, 2}, {0, 795, 1920, 2}); }

// Counts pixel by pixel, so it tolerates text or noise on part of the strip. A 2560 x 2 strip has
// 5120 pixels: 4096 within the bounds is exactly 80 % and passes, 4095 fails. Throws if load() has
// not succeeded yet.
bool console_strip_check(const cv::Mat& roi) {
    const console_bounds b = current_bounds();
    const cv::Mat grey = grey_of(roi);
    std::size_t count = 0;
    for (int y = 0; y < grey.rows; ++y) {
        const auto* row = grey.ptr<std::uint8_t>(y);
        for (int x = 0; x < grey.cols; ++x) count += within(row[x], b) ? 1 : 0;
    }
    const double percentage = static_cast<double>(count) / static_cast<double>(grey.total()) * 100;
    logger.template_("percentage gray " + common::float_text(percentage));
    return percentage >= STRIP_PERCENT;
}

// One passing strip is enough. Both are captured before either is judged, which keeps the two
// shots close in time and means a failed middle capture throws even when the bottom strip would
// have passed.
bool check_both_strips() {
    const cv::Mat bottom = console_strip_bottom();
    const cv::Mat middle = console_strip_middle();
    if (console_strip_check(bottom)) return true;
    return console_strip_check(middle);
}

// Stricter than the percentage test, but a sample: with 1 % of odd pixels, all 50 draws still miss
// them about 60 % of the time (0.99 to the 50th), so a true result does not prove every pixel
// equal.
bool check_if_same_colour(const cv::Mat& roi) {
    const console_bounds b = current_bounds();
    const cv::Mat grey = grey_of(roi);
    // The generator is seeded once and shared by all calls; drawing changes its state, hence the
    // mutex.
    static std::mutex random_mutex;
    static std::mt19937 random{std::random_device{}()};
    std::array<std::uint8_t, SAME_COLOUR_SAMPLES> samples{};
    {
        std::lock_guard lock(random_mutex);
        // The distribution includes both ends, so the last valid index is cols - 1.
        std::uniform_int_distribution<int> column(0, grey.cols - 1);
        std::uniform_int_distribution<int> row(0, grey.rows - 1);
        for (auto& sample : samples) {
            const int x = column(random);
            const int y = row(random);
            sample = grey.at<std::uint8_t>(y, x);
        }
    }
    const std::uint8_t first = samples.front();
    const bool is_flat = std::all_of(samples.begin(), samples.end(), [&](std::uint8_t s) { return s == first; });
    // One sample is enough here, because the result only counts when all samples equal it.
    const bool is_console_coloured = within(first, b);
    if (is_flat && !is_console_coloured) {
        logger.debug("strip is flat at " + std::to_string(first) + " but outside the console colour range [" +
                     b.lower.text + "," + b.upper.text + "] - not the console, ignoring");
    }
    return is_flat && is_console_coloured;
}

}  // namespace source::utility::template_
