#pragma once
// What screen vision needs of the engine's settings, the screen module, input and standard
// output, in one place, so vision's tests can put their own values and doubles here.
#include <functional>
#include <stdexcept>
#include <string>

#include <opencv2/core.hpp>

#include "source/utility/screen.hpp"

namespace source::utility::vision_seams {

// settings.lag_offset: the multiplier of every scaled wait.
double lag_offset();
void set_lag_offset(double value);  // tests: used in place of the settings' value

// The game window's size, fixed for the run once measured.
class geometry_unset_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
int screen_width();   // throws geometry_unset_error before the window is measured
int screen_height();
// 1440 for exactly 2560x1440, 1080 for exactly 1920x1080, otherwise the text "<W>x<H>".
using resolution = screen::resolution;
resolution screen_resolution();
void set_geometry(int width, int height);  // tests: as if a window of that size was measured
void clear_geometry();

// A desktop rectangle as an 8-bit BGRA image of height rows by width columns.
// Throws what the capture facility throws. Safe from several threads.
cv::Mat grab_region(int x, int y, int width, int height);

// windows.click(x, y) and variables.get_pixel_loc(name).
using click_handler = std::function<void(int x, int y)>;
using pixel_loc_handler = std::function<int(const std::string& name)>;
void click(int x, int y);
int get_pixel_loc(const std::string& name);
void set_click_handler(click_handler handler);          // tests; empty: the real one
void set_pixel_loc_handler(pixel_loc_handler handler);  // tests; empty: the real one

// One whole line to standard output (the newline is added), flushed.
using line_sink = std::function<void(const std::string& line)>;
void print_line(const std::string& line);
void set_line_sink(line_sink sink);  // empty: back to standard output

}  // namespace source::utility::vision_seams
