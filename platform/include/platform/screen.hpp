#pragma once
// Monitors and region capture.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace platform {

struct monitor {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const monitor&, const monitor&) = default;
};

// Physical monitors, the primary first.
std::vector<monitor> monitors();
// The smallest rectangle holding every monitor of the list (empty list: nothing).
std::optional<monitor> bounding_box(const std::vector<monitor>& list);
// Numbered like common capture tools: 0 is the union of all monitors, 1 the primary,
// 2.. the others. Empty when there is no such monitor.
std::optional<monitor> monitor_at(int index);

// Where a captured image's pixel buffer goes when the image lets it go, so that the next
// capture of that size fills it again instead of a fresh allocation.
class pixel_buffer_pool {
public:
    virtual ~pixel_buffer_pool() = default;
    virtual void give_back(std::vector<std::uint8_t>&& buffer) noexcept = 0;
};

// A desktop rectangle, 4 bytes a pixel in the order blue, green, red, alpha (255).
struct image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;  // row-major, width * 4 bytes a row

    image() = default;
    image(int w, int h) : width(w), height(h), bgra(static_cast<std::size_t>(w) * h * 4, 0) {}
    // Pixels in a buffer lent by pool (w * h * 4 bytes, any contents), handed back to it when
    // this image is destroyed or assigned. A copy has a buffer of its own.
    image(int w, int h, std::vector<std::uint8_t>&& buffer, std::shared_ptr<pixel_buffer_pool> pool)
        : width(w), height(h), bgra(std::move(buffer)), home_(std::move(pool)) {}
    image(const image& other) : width(other.width), height(other.height), bgra(other.bgra) {}
    image(image&& other) noexcept
        : width(other.width), height(other.height), bgra(std::move(other.bgra)), home_(std::move(other.home_)) {}
    image& operator=(const image& other) {
        if (this != &other) {
            release();
            width = other.width;
            height = other.height;
            bgra = other.bgra;
        }
        return *this;
    }
    image& operator=(image&& other) noexcept {
        if (this != &other) {
            release();
            width = other.width;
            height = other.height;
            bgra = std::move(other.bgra);
            home_ = std::move(other.home_);
        }
        return *this;
    }
    ~image() { release(); }

    std::uint8_t* pixel(int x, int y) { return bgra.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
    const std::uint8_t* pixel(int x, int y) const {
        return bgra.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
    void fill(std::uint8_t b, std::uint8_t g, std::uint8_t r);
    void fill_rect(int x, int y, int w, int h, std::uint8_t b, std::uint8_t g, std::uint8_t r);

private:
    void release() noexcept {
        if (!home_) return;
        const auto pool = std::move(home_);
        home_.reset();
        pool->give_back(std::move(bgra));
        bgra = std::vector<std::uint8_t>();
    }
    std::shared_ptr<pixel_buffer_pool> home_;
};

// Lends pixel buffers by size and takes them back from the images that held them; a few idle
// buffers are kept (by count and bytes), the oldest dropped first. Safe from several threads.
class recycling_pixel_pool final : public pixel_buffer_pool {
public:
    // An image of w x h whose buffer comes from the pool (contents unspecified).
    static image lend(const std::shared_ptr<recycling_pixel_pool>& pool, int w, int h);
    std::vector<std::uint8_t> take(std::size_t bytes);
    void give_back(std::vector<std::uint8_t>&& buffer) noexcept override;
    // Buffers allocated so far (not lent again from the idle ones).
    std::size_t made() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::vector<std::uint8_t>> idle_;  // oldest first
    std::size_t idle_bytes_ = 0;
    std::size_t made_ = 0;
};

class capture_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Grabs the rectangle; throws capture_error when it leaves the desktop or the grab fails.
// Safe to call from several threads at once.
image capture_region(int left, int top, int width, int height);

}  // namespace platform
