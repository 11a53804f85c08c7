#pragma once
// The screen geometry, measured once from the game window when the module loads, and the
// capture of one screen rectangle. Pixels are game-window pixels used as desktop pixels: the
// game is expected to fill the primary monitor from its top-left corner.
#include <opencv2/core.hpp>

#include <atomic>
#include <string>
#include <utility>
#include <variant>

#include "platform/types.hpp"

namespace source::utility::screen {

// The number 1080 or 1440 for exactly 1920x1080 or 2560x1440, else the text "<W>x<H>".
class resolution {
public:
    static resolution of(int width, int height);

    bool is_number() const { return std::holds_alternative<int>(value_); }
    // The text form: "1080", "1440" or "<W>x<H>", as the template folders are named after it.
    std::string text() const;
    friend bool operator==(const resolution& r, int lines) { return r.is_number() && std::get<int>(r.value_) == lines; }
    friend bool operator==(const resolution& r, const std::string& text) {
        return !r.is_number() && std::get<std::string>(r.value_) == text;
    }
    friend bool operator==(const resolution&, const resolution&) = default;

private:
    explicit resolution(std::variant<int, std::string> value) : value_(std::move(value)) {}
    std::variant<int, std::string> value_;
};

// A region record: the members "top", "left", "width", "height".
struct region {
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const region&, const region&) = default;
};

// What a window of this size fixes for the run: the size, its class and the monitor region
// {top 0, left 0, width, height}.
struct geometry {
    int width = 0;
    int height = 0;
    resolution classified = resolution::of(0, 0);
    region monitor;
};
geometry measure(int width, int height);

inline constexpr double WINDOW_WAIT_SECONDS = 120;

// Waits for the game window, looking it up again each second, and returns its outer size.
// Throws std::runtime_error when it has not appeared within the timeout.
std::pair<int, int> find_screen_size(double timeout = WINDOW_WAIT_SECONDS);
// The same wait over another holder of the handle, which it reads and looks up again: the
// rejoin keeps a lookup of its own apart from w_handle::HWND.
std::pair<int, int> find_screen_size(std::atomic<platform::HWND>& window, double timeout = WINDOW_WAIT_SECONDS);

// The module load: the window wait, then the geometry fixed for the run. Does nothing once it
// has succeeded; throws the wait's error when the game window never appeared.
void load();
bool loaded();

// The geometry fixed by load(); each throws std::logic_error before it.
int screen_width();
int screen_height();
const resolution& screen_resolution();
const region& mon();

// height rows of width pixels at desktop (start_x, start_y), CV_8UC4 in the order blue, green,
// red, alpha. Once the screen is measured, the part of a box that lies outside it reads black
// (alpha 255); a box with no pixel on it is refused by the capture. Errors of the capture
// reach the caller.
cv::Mat get_screen_roi(int start_x, int start_y, int width, int height);

namespace testing {
// Fixes the geometry as a load of a window of this size would, without the wait and its lines.
void set_geometry(int width, int height);
void reset();  // back to not loaded
}  // namespace testing

}  // namespace source::utility::screen
