#pragma once
// Screen capture. Each grab borrows a capture context (its own connection and, with MIT-SHM,
// its own shared segment) from a small pool, so grabs from several threads run side by side.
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

    struct context;

private:
    std::unique_ptr<context> borrow();
    void give_back(std::unique_ptr<context> c);

    std::string display_name_;
    capture_method preferred_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<context>> idle_;
    capture_method last_ = capture_method::get_image;
};

}  // namespace platform::x11
