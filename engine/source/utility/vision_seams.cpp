/*
 * Forwards vision's calls to the settings, the screen, the mouse, the click points and the
 * console, unless a replacement has been set for that call. The replacements sit in one record
 * behind one mutex; a call copies what it needs under the lock and runs it after letting go. The
 * window size has no replacement here: the setters change the screen module itself, and its
 * std::logic_error for an unmeasured window is turned into geometry_unset_error.
 */
#include "source/utility/vision_seams.hpp"

#include <mutex>
#include <optional>

#include "source/console_output.hpp"
#include "source/settings.hpp"
#include "source/utility/screen.hpp"
#include "source/utility/variables.hpp"
#include "source/utility/windows.hpp"

namespace source::utility::vision_seams {
namespace {

struct window_size {
    int width = 0;
    int height = 0;
};

struct seam_state {
    std::mutex mutex;
    std::optional<double> lag_offset;  // a test's value in place of the settings'

    click_handler click;
    pixel_loc_handler pixel_loc;
    line_sink sink;
};

// Built on first use, so a call made during another file's static initialisation already finds a
// complete record.
seam_state& state() {
    static seam_state s;
    return s;
}

window_size measured() {
    try {
        return {screen::screen_width(), screen::screen_height()};
    } catch (const std::logic_error&) {
        throw geometry_unset_error("the game window has not been measured yet");
    }
}

}  // namespace

// The inner block ends the lock before the settings are read, so only the override is read under
// it.
double lag_offset() {
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        if (s.lag_offset) return *s.lag_offset;
    }
    return settings::current().lag_offset;
}

void set_lag_offset(double value) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.lag_offset = value;
}

int screen_width() { return measured().width; }
int screen_height() { return measured().height; }

resolution screen_resolution() {
    try {
        return screen::screen_resolution();
    } catch (const std::logic_error&) {
        throw geometry_unset_error("the game window has not been measured yet");
    }
}

// Set in the screen module, so click points looked up through variables follow the same size.
void set_geometry(int width, int height) { screen::testing::set_geometry(width, height); }

void clear_geometry() { screen::testing::reset(); }

cv::Mat grab_region(int x, int y, int width, int height) { return screen::get_screen_roi(x, y, width, height); }

void click(int x, int y) {
    click_handler handler;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        // Copied so it can run unlocked. A handler that calls back into a function here that locks
        // would otherwise lock the same std::mutex twice on one thread.
        handler = s.click;
    }
    if (handler) return handler(x, y);
    windows::click(x, y);
}

int get_pixel_loc(const std::string& name) {
    pixel_loc_handler handler;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        handler = s.pixel_loc;
    }
    if (handler) return handler(name);
    return variables::get_pixel_loc(name);
}

void set_click_handler(click_handler handler) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.click = std::move(handler);
}

void set_pixel_loc_handler(pixel_loc_handler handler) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.pixel_loc = std::move(handler);
}

void print_line(const std::string& line) {
    line_sink sink;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        sink = s.sink;
    }
    if (sink) {
        sink(line);
        return;
    }
    console_output::print_line(line, true);
}

void set_line_sink(line_sink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sink = std::move(sink);
}

}  // namespace source::utility::vision_seams
