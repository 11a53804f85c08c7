#pragma once
// Screen capture. Each grab borrows a capture context (its own connection and, with MIT-SHM,
// its own shared segment) from a small pool, so grabs from several threads run side by side.
// A context keeps the screen's size and origin until the server reports a change, so a grab
// is one round trip; the pixel buffers handed out come back when their images let them go and
// serve the next grab of that size.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/screen.hpp"

namespace platform::x11 {

enum class capture_method { shared_memory, get_image };

class capturer {
public:
    // shared_memory falls back to get_image where the server cannot share memory with us.
    explicit capturer(std::string display_name, capture_method preferred = capture_method::shared_memory);
    ~capturer();
    capturer(const capturer&) = delete;
    capturer& operator=(const capturer&) = delete;

    // A desktop rectangle (the primary monitor's corner is (0, 0)) as BGRA, alpha 255. Throws
    // capture_error when it leaves the screen or the server fails the grab.
    image grab(int left, int top, int width, int height);
    // The method the last grab used.
    capture_method method_used() const;
    // Pixel buffers allocated so far: the first grab of a size, and one more for each image of
    // that size still held when the next is grabbed.
    std::size_t buffers_made() const;

    struct context;

private:
    std::unique_ptr<context> borrow();
    void give_back(std::unique_ptr<context> c);

    std::string display_name_;
    capture_method preferred_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<context>> idle_;
    capture_method last_ = capture_method::get_image;
    std::shared_ptr<recycling_pixel_pool> pixels_;  // shared with the images it lends to
};

}  // namespace platform::x11
