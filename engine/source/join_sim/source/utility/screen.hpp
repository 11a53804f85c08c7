#pragma once
// The rejoin's screen geometry: the engine's window wait and measure run a second time over
// the rejoin's own window lookup, and the values are kept apart from the engine's. Fixed for
// the whole run, across game restarts too.
#include <opencv2/core.hpp>

#include "source/utility/screen.hpp"

namespace source::join_sim::source::utility::screen {

using resolution = ::source::utility::screen::resolution;
using region = ::source::utility::screen::region;

// Waits up to 120 s for the game window (the engine's wait and its lines), then fixes the
// geometry; at a size other than 2560x1440 and 1920x1080 prints the rejoin's own notice that
// its templates must be captured for it. Throws the wait's error when no window appears.
void load();
bool loaded();

// Each throws std::logic_error before load().
int screen_width();
int screen_height();
// 1440, 1080 or the text "<W>x<H>"; its text names the template folder icons<resolution>.
const resolution& screen_resolution();
const region& mon();  // {top 0, left 0, width W, height H}

// The engine's capture: height rows of width BGRA pixels at desktop (start_x, start_y).
cv::Mat get_screen_roi(int start_x, int start_y, int width, int height);

namespace testing {
void set_geometry(int width, int height);  // as a load of a window of this size would fix it
void reset();
}  // namespace testing

}  // namespace source::join_sim::source::utility::screen
