/*
 * One optional geometry record backs the getters: load() fills it from the size of the window that
 * w_handle finds, and measured() hands it out or throws while it is empty. Captures do not consult
 * the record; get_screen_roi passes its box straight to the engine.
 */
#include "source/join_sim/source/utility/screen.hpp"

#include <optional>
#include <stdexcept>
#include <string>

#include "source/console_output.hpp"
#include "source/join_sim/source/utility/w_handle.hpp"

namespace source::join_sim::source::utility::screen {
namespace {

namespace engine_screen = ::source::utility::screen;

using engine_screen::geometry;
using engine_screen::measure;

// Written once by the loading thread before the rejoin can run.
std::optional<geometry> fixed;

const geometry& measured() {
    if (!fixed) throw std::logic_error("the rejoin's screen geometry is not measured yet: the package has not loaded");
    return *fixed;
}

}  // namespace

void load() {
    // A second call keeps the first measurement, even if the window has changed size since; only
    // testing::reset() empties the record again.
    if (fixed) return;
    // The lookup must run first, since find_screen_size is given the handle it stores.
    w_handle::load();
    const auto [width, height] = engine_screen::find_screen_size(w_handle::HWND);
    fixed = measure(width, height);
    if (!fixed->classified.is_number()) {
        const std::string size = fixed->classified.text();
        ::source::console_output::print_line(
            size + " دقة مخصّصة - إعادة الانضمام (join_sim) يحتاج قوالبه الخاصة ملتقطة لها تحت "
                   "source/join_sim/assets/icons" +
                size + "/");
    }
}

bool loaded() { return fixed.has_value(); }

int screen_width() { return measured().width; }
int screen_height() { return measured().height; }
const resolution& screen_resolution() { return measured().classified; }
const region& mon() { return measured().monitor; }

cv::Mat get_screen_roi(int start_x, int start_y, int width, int height) {
    return engine_screen::get_screen_roi(start_x, start_y, width, height);
}

namespace testing {
void set_geometry(int width, int height) { fixed = measure(width, height); }
void reset() { fixed.reset(); }
}  // namespace testing

}  // namespace source::join_sim::source::utility::screen
