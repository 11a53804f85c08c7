/*
 * Decides whether a named menu element is on screen, finds its centre and scales click points to
 * the window size. A test goes from the name to a region, a template image and a capture of that
 * region, and its best match score must exceed the threshold; the waits repeat that test with
 * pauses. Regions come from the built-in table or from a JSON file of captures, and click points
 * have a JSON file of their own. Both files are cached behind a mutex after a successful read, and
 * a test hook can stand in for the score.
 */
#include "source/join_sim/source/utility/recon_utils.hpp"

#include <cmath>
#include <filesystem>
#include <limits>
#include <mutex>
#include <set>
#include <source_location>

#include "common/numbers.hpp"
#include "common/text.hpp"
#include "platform/clock.hpp"
#include "source/console_output.hpp"
#include "source/join_sim/source/logs/logger.hpp"
#include "source/join_sim/source/utility/screen.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/template_pipeline.hpp"

namespace source::join_sim::source::utility::recon_utils {
namespace {

namespace pipeline = ::source::utility::template_::pipeline;
using pipeline::hsv_bound;
using logs::logger::logger;

constexpr const char* ASSETS = "source/join_sim/assets";
constexpr double PAUSE = 0.1;
// Must stay the inverse of PAUSE, as poll() uses it to turn seconds into a number of pauses.
constexpr double PAUSES_PER_SECOND = 10.0;

// emplace keeps the first row if a name occurs twice.
std::map<std::string, region_record, std::less<>> build_table() {
    std::map<std::string, region_record, std::less<>> table;
    for (const auto& [name, row] : location_rows) table.emplace(std::string(name), row);
    return table;
}

// --- the two capture files ---

struct file_cache {
    std::mutex mutex;
    // Shared and const: a caller keeps its own reference, so dropping the cached one does not
    // invalidate entries still being read.
    std::shared_ptr<const common::json> map;  // null: not read yet
};

file_cache& roi_cache() {
    static file_cache c;
    return c;
}
file_cache& points_cache() {
    static file_cache c;
    return c;
}

// The store's read: missing, blank and malformed hold no capture for the run; a file that is
// there but cannot be read (a folder, no access, not UTF-8) raises and is read again next time.
std::shared_ptr<const common::json> read_capture_file(const char* path) {
    const common::read_result read = common::read_json(std::filesystem::path(path));
    if (read.outcome == common::read_outcome::unreadable) throw std::runtime_error(read.error);
    return std::make_shared<const common::json>(read.ok() ? read.document : common::json::object());
}

// The lock is held during the read, so threads arriving together read the file once. A throw
// leaves the map null, which is what makes the next call try again.
std::shared_ptr<const common::json> load(file_cache& cache, const char* path) {
    std::lock_guard lock(cache.mutex);
    if (!cache.map) cache.map = read_capture_file(path);
    return cache.map;
}

// null, false, 0, "", [] and {}: nothing was captured.
bool is_empty_entry(const common::json& value) {
    if (value.is_null()) return true;
    if (value.is_boolean()) return !value.get<bool>();
    if (value.is_number()) return value.get<double>() == 0;
    if (value.is_string()) return value.get_ref<const std::string&>().empty();
    // Arrays and objects remain here. {"pct": 0} has a member and so counts as a capture, while a
    // bare 0 does not.
    return value.empty();
}

// The entry of name under the resolution key, or null when either is absent.
const common::json* captured_entry(const common::json& map, const char* path, const std::string& key,
                                   const std::string& name) {
    // Absence and bad structure are kept apart: a missing size or name gives null and lets the
    // caller fall back or report it, while a wrong type throws with the file's path.
    if (!map.is_object()) {
        throw custom_file_error(std::string(path) + ": the top level is not an object of window sizes");
    }
    const auto size = map.find(key);
    if (size == map.end()) return nullptr;
    if (!size->is_object()) {
        throw custom_file_error(std::string(path) + ": the member " + key + " is not an object of captures");
    }
    const auto found = size->find(name);
    // Points into map, so the caller must hold the document for as long as it uses the entry.
    return found == size->end() ? nullptr : &*found;
}

double member(const common::json& entry, const char* field, const char* path, const std::string& key,
              const std::string& name) {
    if (!entry.is_object()) {
        throw custom_file_error(std::string(path) + ": the capture of '" + name + "' at " + key +
                                " is not an object");
    }
    const auto it = entry.find(field);
    if (it == entry.end() || !it->is_number()) {
        throw custom_file_error(std::string(path) + ": the capture of '" + name + "' at " + key + " has no number '" +
                                field + "'");
    }
    return it->get<double>();
}

// Rounds halves to even, so half of a 1365 pixel side, 682.5, gives 682.
int whole_pixel(double value, const char* path, const std::string& key, const std::string& name) {
    const double rounded = common::round_half_even(value);
    // Written as a negated range test so that NaN, which fails both comparisons, throws as well.
    // It must precede the cast, since converting a double outside int's range is undefined.
    if (!(rounded >= std::numeric_limits<int>::min() && rounded <= std::numeric_limits<int>::max())) {
        throw custom_file_error(std::string(path) + ": the capture of '" + name + "' at " + key +
                                " gives a pixel beyond the integer range");
    }
    return static_cast<int>(rounded);
}

// Cuts the fraction off, unlike the click-point rule: 1250 gives 937 here and 938 there.
int truncated_three_quarters(int value) { return static_cast<int>(value * 0.75); }

// --- the test hook ---

struct score_hook {
    // Guards the three members below, which the setters and the screen tests may touch from
    // different threads.
    std::mutex mutex;
    testing::score_source source;
    std::map<std::string, double, std::less<>> scores;
    std::map<std::string, int, std::less<>> tests;
};

score_hook& hook() {
    static score_hook h;
    return h;
}

// Counts the test whether or not a score is set. A score fixed for the item wins over the source;
// no value means that the real screen test has to run.
std::optional<double> hooked_score(const std::string& item) {
    auto& h = hook();
    testing::score_source source;
    {
        std::lock_guard lock(h.mutex);
        ++h.tests[item];
        if (const auto it = h.scores.find(item); it != h.scores.end()) return it->second;
        // Copied under the lock and called after its release, so a source may itself call
        // set_score() or tests_made() without deadlocking on this mutex.
        source = h.source;
    }
    return source ? source(item) : std::nullopt;
}

// --- the test ---

// At a built-in size an image captured there is matched in the region saved with it, where
// there is one, as at any other size.
cv::Rect box_at_current_size(const std::string& item, bool captured_image = false) {
    // Looked up before anything else, so a name missing from the table throws at every size, even
    // where a captured region would be used.
    const region_record& row = region(item);
    const auto& resolution = screen::screen_resolution();
    if (captured_image && resolution.is_number()) {
        try {
            // Without a saved region the catch falls through to the built-in box below.
            return _resolve_custom_roi(item);
        } catch (const not_captured_error&) {
        }
    }
    if (resolution == 1440) return {row.start_x, row.start_y, row.width, row.height};
    if (resolution == 1080) {
        return {truncated_three_quarters(row.start_x), truncated_three_quarters(row.start_y),
                truncated_three_quarters(row.width), truncated_three_quarters(row.height)};
    }
    return _resolve_custom_roi(item);
}

// The box to capture, or nothing when the element was never captured at this custom size.
std::optional<cv::Rect> _box_for(const std::string& item) {
    // Turns a missing capture into no box, which check() reports as not seen. template_find()
    // skips this wrapper, so there the exception reaches the caller.
    try {
        return box_at_current_size(item);
    } catch (const not_captured_error&) {
        return std::nullopt;
    }
}

std::optional<cv::Mat> _roi_for(const std::optional<cv::Rect>& box) {
    if (!box) return std::nullopt;
    return screen::get_screen_roi(box->x, box->y, box->width, box->height);
}

pipeline::chosen_image _read_template(const std::string& item, hsv_bound lower) {
    return pipeline::choose_image(ASSETS, screen::screen_resolution(), screen::screen_width(), screen::screen_height(),
                                  item, lower);
}

void warn_flat_once(const pipeline::masked_template& templ, bool filtered, bool answer, double threshold,
                    const std::source_location& where) {
    static std::mutex mutex;
    static std::set<std::pair<std::string, bool>> warned;
    {
        std::lock_guard lock(mutex);
        // The insert both tests and records, so two threads cannot warn about the same pair. The
        // filter flag is part of the key because the two kinds of test give different messages.
        // Without this, a polled template would log the warning on each pass.
        if (!warned.insert({templ.identity, filtered}).second) return;
    }
    if (filtered) {
        logger.warning("template " + templ.path +
                           " is one flat grey level after the colour filter: it scores 1.0 everywhere, so this test "
                           "counts it as " +
                           (answer ? "found" : "not found") + " at threshold " + common::float_text(threshold) +
                           " on every screen",
                       where);
    } else {
        logger.warning("template " + templ.path +
                           " is one flat grey level: it would score 1.0 everywhere, so this test never counts it as "
                           "found",
                       where);
    }
}

bool check(const std::string& item, double threshold, hsv_bound lower, const std::source_location& where) {
    // Resolved before the hook is asked: an unknown name throws in tests too, and a hooked score
    // cannot make an element without a box count as found.
    std::optional<cv::Rect> box = _box_for(item);
    if (const auto score = hooked_score(item)) return box.has_value() && *score > threshold;
    const pipeline::chosen_image image = _read_template(item, lower);
    // Which image was chosen is known only now. One captured by the user has to be searched in the
    // region saved with it, so the box is worked out a second time.
    if (box && image.captured) box = box_at_current_size(item, true);
    const std::optional<cv::Mat> shot = _roi_for(box);
    const auto& templ = image.templ;
    // Without a region or a template there is nothing to compare, and the element counts as not
    // seen.
    if (!shot || !templ) return false;
    const bool filtered = !(lower == pipeline::everything);
    if (templ->flat) {
        // TM_CCOEFF_NORMED of a template without contrast is 1.0 at every place. Unfiltered, a
        // flat marker would be seen on any plain screen and hold the rejoin for ever; filtered
        // (the start screen's button, white or grey) the score is the answer.
        const bool answer = filtered && 1.0 > threshold;
        warn_flat_once(*templ, filtered, answer, threshold, where);
        return answer;
    }
    // Strictly above: a score of exactly 0.7 at threshold 0.7 is not a find.
    return pipeline::best_match_in_capture(*shot, lower, *templ).score > threshold;
}

// Repeats the test while it gives while_result, then returns a fresh one. With 1 s the bound is
// 10: at most ten pauses, eleven tests in the loop and one after it. The time the tests take is
// not counted, so a full wait lasts longer than sleep_amount.
bool poll(bool while_result, const std::string& item, double threshold, double sleep_amount,
          const std::source_location& where) {
    const double bound = sleep_amount * PAUSES_PER_SECOND;
    int pauses = 0;
    while (check(item, threshold, pipeline::everything, where) == while_result) {
        // Compared as a double, so a fraction rounds up: 0.25 s gives a bound of 2.5 and allows
        // three pauses. Zero still tests but never sleeps.
        if (pauses >= bound) break;
        platform::sleep(PAUSE);
        ++pauses;
    }
    // Taken anew, so the answer can differ from the one that ended the loop if the screen has just
    // changed.
    return check(item, threshold, pipeline::everything, where);
}

}  // namespace

const std::map<std::string, region_record, std::less<>> location = build_table();

// The reference points into a const map that is never altered, so callers may keep it.
const region_record& region(std::string_view name) {
    const auto it = location.find(name);
    if (it == location.end()) {
        throw location_missing_error("join_sim: '" + std::string(name) + "' is not a region of recon_utils.location");
    }
    return it->second;
}

bool check_template(const std::string& item, double threshold) {
    // current() is evaluated here, so a flat-template warning carries this function's location and
    // not the caller's.
    return check(item, threshold, pipeline::bright_colour, std::source_location::current());
}

bool check_template_no_bounds(const std::string& item, double threshold) {
    return check(item, threshold, pipeline::everything, std::source_location::current());
}

bool template_sleep_no_bounds(const std::string& item, double threshold, double sleep_amount) {
    // Waits for the element to appear; true means that it was there at the last test.
    return poll(false, item, threshold, sleep_amount, std::source_location::current());
}

bool window_still_open_no_bounds(const std::string& item, double threshold, double sleep_amount) {
    // Waits for the element to go; true means that it was still there at the last test.
    return poll(true, item, threshold, sleep_amount, std::source_location::current());
}

// Applies no threshold: the best place is returned however low its score, so callers should test
// for the element first. A size without a captured region throws.
std::pair<int, int> template_find(const std::string& item) {
    cv::Rect box = box_at_current_size(item);
    const pipeline::chosen_image image = _read_template(item, pipeline::everything);
    if (image.captured) box = box_at_current_size(item, true);
    const cv::Mat shot = screen::get_screen_roi(box.x, box.y, box.width, box.height);
    const pipeline::masked_template& templ = image.image();
    const pipeline::match_result best = pipeline::best_match_in_capture(shot, pipeline::everything, templ);
    // The match is relative to the box and marks the template's top left corner. Box 1000, match
    // 20 and a template 101 wide give 1000 + 20 + 50 = 1070.
    const int x = box.x + best.location.x + templ.grey.cols / 2;
    const int y = box.y + best.location.y + templ.grey.rows / 2;
    ::source::console_output::print_line(common::float_text(best.score));
    ::source::console_output::print_line("(" + std::to_string(x) + ", " + std::to_string(y) + ")");
    return {x, y};
}

// Width first, as in "3440x1440"; the capture files' top-level members must be spelled the same
// way.
std::string res_key() {
    return std::to_string(screen::screen_width()) + "x" + std::to_string(screen::screen_height());
}

std::shared_ptr<const common::json> _load_custom_roi() { return load(roi_cache(), CUSTOM_ROI_FILE); }

cv::Rect _resolve_custom_roi(const std::string& name) {
    const std::string key = res_key();
    // Kept in a local because entry points into this document.
    const auto map = _load_custom_roi();
    const common::json* entry = captured_entry(*map, CUSTOM_ROI_FILE, key, name);
    if (entry == nullptr || is_empty_entry(*entry)) {
        throw not_captured_error("join_sim: no captured template/coordinates for '" + name + "' at " + key +
                                 " - this menu-navigation template hasn't been captured for this resolution yet");
    }
    const double width = screen::screen_width();
    const double height = screen::screen_height();
    // Stored values are fractions of the window's sides: 0.25 of a 3440 wide window is pixel 860.
    const auto pixel = [&](const char* field, double side) {
        return whole_pixel(member(*entry, field, CUSTOM_ROI_FILE, key, name) * side, CUSTOM_ROI_FILE, key, name);
    };
    // Braces evaluate from left to right, so with several bad fields the error names the first in
    // this order.
    return {pixel("x_pct", width), pixel("y_pct", height), pixel("w_pct", width), pixel("h_pct", height)};
}

int custom_pixel_loc(const std::string& name, int default_1440) {
    const std::string key = res_key();
    const auto map = load(points_cache(), CUSTOM_POINTS_FILE);
    const common::json* entry = captured_entry(*map, CUSTOM_POINTS_FILE, key, name);
    // Any name without the "_x" ending is taken as a vertical coordinate.
    const bool horizontal = name.ends_with("_x");
    const double width = screen::screen_width();
    const double height = screen::screen_height();
    // A captured point replaces the scaled default; an empty entry is treated like a missing one.
    if (entry != nullptr && !is_empty_entry(*entry)) {
        const double pct = member(*entry, "pct", CUSTOM_POINTS_FILE, key, name);
        return whole_pixel(pct * (horizontal ? width : height), CUSTOM_POINTS_FILE, key, name);
    }
    // Scales by height alone and keeps the distance from the window's centre, which suits a menu
    // centred on a wider screen. At 3440x1440, 1426 lies 146 right of centre and gives 1720 + 146
    // = 1866. A y of 970 at height 1600 gives 1077.8 and so 1078.
    const double value = horizontal ? (default_1440 - 1280.0) * height / 1440.0 + width / 2.0
                                    : default_1440 * height / 1440.0;
    return whole_pixel(value, CUSTOM_POINTS_FILE, key, name);
}

std::string template_path(const std::string& item) {
    return ::source::utility::template_::image_path(ASSETS, screen::screen_resolution(),
                                                    screen::screen_width(), screen::screen_height(), item);
}

namespace testing {

// Holds until clear_scores() and takes precedence over a score source.
void set_score(const std::string& item, double score) {
    auto& h = hook();
    std::lock_guard lock(h.mutex);
    h.scores[item] = score;
}

void set_score_source(score_source source) {
    auto& h = hook();
    std::lock_guard lock(h.mutex);
    h.source = std::move(source);
}

// Drops the counts along with the scores, so later tests use the real screen again and
// tests_made() starts from zero.
void clear_scores() {
    auto& h = hook();
    std::lock_guard lock(h.mutex);
    h.source = nullptr;
    h.scores.clear();
    h.tests.clear();
}

// Sums single looks at the screen, so one wait can add many.
int tests_made() {
    auto& h = hook();
    std::lock_guard lock(h.mutex);
    int total = 0;
    for (const auto& [name, count] : h.tests) total += count;
    return total;
}

int tests_made(const std::string& item) {
    auto& h = hook();
    std::lock_guard lock(h.mutex);
    // find() rather than operator[], so asking about an item does not add it to the counts.
    const auto it = h.tests.find(item);
    return it == h.tests.end() ? 0 : it->second;
}

// Makes the next lookup read the files again. The locks are taken in turn, never both at once, and
// documents already handed out stay valid.
void forget_custom_files() {
    for (file_cache* cache : {&roi_cache(), &points_cache()}) {
        std::lock_guard lock(cache->mutex);
        cache->map.reset();
    }
}

}  // namespace testing

}  // namespace source::join_sim::source::utility::recon_utils
