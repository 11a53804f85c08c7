/*
 * Measures the game window once and serves that geometry, along with captures of screen
 * rectangles. load waits in find_screen_size until a window handle yields a rectangle, then
 * measure turns its size into the shared `fixed` record. The geometry getters go through measured,
 * which throws until `fixed` is set. get_screen_roi works in either state, but clips a box to the
 * screen only once `fixed` is there. Captured pixels pass through adopt, which ties the image's
 * lifetime to the returned Mat.
 */
#include "source/utility/screen.hpp"

#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>

#include "common/text.hpp"
#include "platform/clock.hpp"
#include "platform/screen.hpp"
#include "platform/window.hpp"
#include "source/console_output.hpp"
#include "source/utility/w_handle.hpp"

namespace source::utility::screen {
namespace {

// Hands a captured image's buffer to a cv::Mat without copying it: a fresh copy of a large
// region costs more in page faults than the match of a small one. The Mat frees the image.
class adopted_image final : public cv::MatAllocator {
public:
    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data, size_t* step, cv::AccessFlag flags,
                           cv::UMatUsageFlags usage) const override {
        return cv::Mat::getStdAllocator()->allocate(dims, sizes, type, data, step, flags, usage);
    }
    bool allocate(cv::UMatData* data, cv::AccessFlag flags, cv::UMatUsageFlags usage) const override {
        return cv::Mat::getStdAllocator()->allocate(data, flags, usage);
    }
    // Runs when the last Mat sharing the buffer lets go: the image in userdata owns the pixels, so
    // deleting it frees them, and the bookkeeping record goes after it.
    void deallocate(cv::UMatData* data) const override {
        if (data == nullptr) return;
        delete static_cast<platform::image*>(data->userdata);
        delete data;
    }
};

cv::Mat adopt(platform::image&& shot) {
    // Static because each UMatData made here keeps a pointer to it for as long as the pixels are
    // in use.
    static const adopted_image allocator;
    // The image moves to its final heap address before its buffer pointer is taken, and the
    // unique_ptr frees it if a step before release() throws.
    auto owned = std::make_unique<platform::image>(std::move(shot));
    if (owned->bgra.empty()) return cv::Mat(owned->height, owned->width, CV_8UC4);
    cv::Mat out(owned->height, owned->width, CV_8UC4, owned->bgra.data());
    auto* data = new cv::UMatData(&allocator);
    data->data = data->origdata = out.data;
    data->size = owned->bgra.size();
    // The one reference stands for `out`; copies of the Mat raise the count, and deallocate
    // follows when it falls to zero.
    data->refcount = 1;
    data->userdata = owned.release();
    out.u = data;  // out.allocator stays the default, so a later create() allocates normally
    return out;
}

// Written once by the loading thread before any game-driving thread starts.
std::optional<geometry> fixed;

std::string size_text(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

std::string seconds_text(double seconds) {
    // Whole seconds print without a fraction, 120.0 as "120"; the 1e15 bound keeps the cast to
    // long long in range.
    if (std::isfinite(seconds) && seconds == std::floor(seconds) && std::fabs(seconds) < 1e15) {
        return std::to_string(static_cast<long long>(seconds));
    }
    return common::float_text(seconds);
}

const geometry& measured() {
    if (!fixed) throw std::logic_error("the screen geometry is not measured yet: the screen module has not loaded");
    return *fixed;
}

}  // namespace

geometry measure(int width, int height) {
    return geometry{width, height, resolution::of(width, height), region{0, 0, width, height}};
}

resolution resolution::of(int width, int height) {
    // Both sides must match: 2560x1080 becomes the text "2560x1080", not the number 1080.
    if (width == 1920 && height == 1080) return resolution(1080);
    if (width == 2560 && height == 1440) return resolution(1440);
    return resolution(size_text(width, height));
}

std::string resolution::text() const {
    return is_number() ? std::to_string(std::get<int>(value_)) : std::get<std::string>(value_);
}

std::pair<int, int> find_screen_size(double timeout) { return find_screen_size(w_handle::HWND, timeout); }

std::pair<int, int> find_screen_size(std::atomic<platform::HWND>& window, double timeout) {
    double waited = 0;
    while (true) {
        const platform::HWND current = window;
        platform::RECT rect;
        // A handle whose window is gone fails here and is looked up again below.
        if (current != 0 && platform::GetWindowRect(current, &rect)) {
            const int width = rect.right - rect.left;
            const int height = rect.bottom - rect.top;
            console_output::print_line("دقة نافذة اللعبة: " + size_text(width, height), true);
            return {width, height};
        }
        // The window is tested before the timeout, so a timeout of 0 still gives one try; 120
        // gives up to 121 tries with a one-second sleep between them.
        if (waited >= timeout) {
            throw std::runtime_error("لم تظهر نافذة لعبة ARK: Survival Ascended خلال " + seconds_text(timeout) +
                                     " ثانية - شغّل اللعبة قبل أو أثناء تشغيل البوت");
        }
        if (waited == 0) {
            console_output::print_line("بانتظار ظهور نافذة لعبة ARK: Survival Ascended...", true);
        } else if (static_cast<long long>(waited) % 10 == 0) {
            console_output::print_line("لا يزال ينتظر نافذة اللعبة... (" + std::to_string(static_cast<long long>(waited)) +
                                    " ثانية)", true);
        }
        platform::sleep(1);
        waited += 1;
        window = w_handle::find_window_by_title("ArkAscended");
    }
}

void load() {
    if (fixed) return;
    w_handle::load();
    const auto [width, height] = find_screen_size();
    // Reached once the wait has returned a size; if it threw, `fixed` stays empty and a later
    // load() tries again.
    fixed = measure(width, height);
    if (!fixed->classified.is_number()) {
        const std::string size = size_text(width, height);
        console_output::print_line(size + " دقة مخصّصة - راح يعتمد على القوالب الملتقطة لها (assets/icons" + size +
                                    "/)، التقطها من صفحة \"التقاط القوالب\" أول لو ما سويتها",
                                false);
    }
}

bool loaded() { return fixed.has_value(); }

int screen_width() { return measured().width; }
int screen_height() { return measured().height; }
const resolution& screen_resolution() { return measured().classified; }
const region& mon() { return measured().monitor; }

cv::Mat get_screen_roi(int start_x, int start_y, int width, int height) {
    const region wanted{start_y, start_x, width, height};
    if (fixed && width > 0 && height > 0) {
        // A box that runs past the measured screen (the hotbar box does at both built-in sizes)
        // is captured where it lies on the screen; the rest reads black.
        const cv::Rect box(start_x, start_y, width, height);
        const cv::Rect visible = box & cv::Rect(fixed->monitor.left, fixed->monitor.top, fixed->monitor.width,
                                                fixed->monitor.height);
        // At 1920x1080 a 200x100 box at (1800, 1000) has 120x80 visible pixels, so 80 columns and
        // 20 rows stay black. A box wholly outside skips this branch and goes to the capture
        // unchanged.
        if (visible != box && !visible.empty()) {
            cv::Mat out(height, width, CV_8UC4, cv::Scalar(0, 0, 0, 255));
            const cv::Mat part = adopt(platform::capture_region(visible.x, visible.y, visible.width, visible.height));
            // The offset is where the visible part starts inside the box, 10 for a start_x of -10.
            // The target view has the part's size and type, so copyTo writes into `out` itself.
            part.copyTo(out(cv::Rect(visible.x - start_x, visible.y - start_y, visible.width, visible.height)));
            return out;
        }
    }
    return adopt(platform::capture_region(wanted.left, wanted.top, wanted.width, wanted.height));
}

namespace testing {
void set_geometry(int width, int height) { fixed = measure(width, height); }
void reset() { fixed.reset(); }
}  // namespace testing

}  // namespace source::utility::screen
