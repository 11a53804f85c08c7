#include "source/utility/vision_seams.hpp"

#include <memory>
#include <mutex>
#include <optional>

#include "platform/screen.hpp"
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
    void deallocate(cv::UMatData* data) const override {
        if (data == nullptr) return;
        delete static_cast<platform::image*>(data->userdata);
        delete data;
    }
};

cv::Mat adopt(platform::image&& shot) {
    static const adopted_image allocator;
    auto owned = std::make_unique<platform::image>(std::move(shot));
    if (owned->bgra.empty()) return cv::Mat(owned->height, owned->width, CV_8UC4);
    cv::Mat out(owned->height, owned->width, CV_8UC4, owned->bgra.data());
    auto* data = new cv::UMatData(&allocator);
    data->data = data->origdata = out.data;
    data->size = owned->bgra.size();
    data->refcount = 1;
    data->userdata = owned.release();
    out.u = data;  // out.allocator stays the default, so a later create() allocates normally
    return out;
}

}  // namespace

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
    const auto size = measured();
    if (size.width == 2560 && size.height == 1440) return 1440;
    if (size.width == 1920 && size.height == 1080) return 1080;
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

void set_geometry(int width, int height) { screen::testing::set_geometry(width, height); }

void clear_geometry() { screen::testing::reset(); }

cv::Mat grab_region(int x, int y, int width, int height) {
    return adopt(platform::capture_region(x, y, width, height));
}

void click(int x, int y) {
    click_handler handler;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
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
