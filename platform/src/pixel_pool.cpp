// Pixel buffers lent to captured images and taken back when the images let them go.
#include "platform/screen.hpp"

namespace platform {
namespace {

// Enough for the regions of a few polls in flight, or four full 2560x1440 frames.
constexpr std::size_t idle_buffers_kept = 8;
constexpr std::size_t idle_bytes_kept = std::size_t{64} << 20;

}  // namespace

image recycling_pixel_pool::lend(const std::shared_ptr<recycling_pixel_pool>& pool, int w, int h) {
    const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    return image(w, h, pool->take(bytes), pool);
}

std::vector<std::uint8_t> recycling_pixel_pool::take(std::size_t bytes) {
    {
        std::lock_guard lock(mutex_);
        for (auto it = idle_.rbegin(); it != idle_.rend(); ++it) {
            if (it->size() != bytes) continue;
            auto buffer = std::move(*it);
            idle_bytes_ -= bytes;
            idle_.erase(std::next(it).base());
            return buffer;
        }
        ++made_;
    }
    return std::vector<std::uint8_t>(bytes);
}

void recycling_pixel_pool::give_back(std::vector<std::uint8_t>&& buffer) noexcept {
    if (buffer.empty()) return;
    std::lock_guard lock(mutex_);
    try {
        idle_.push_back(std::move(buffer));
    } catch (...) {
        return;  // no room to keep it: it is freed
    }
    idle_bytes_ += idle_.back().size();
    while (!idle_.empty() && (idle_.size() > idle_buffers_kept || idle_bytes_ > idle_bytes_kept)) {
        idle_bytes_ -= idle_.front().size();
        idle_.erase(idle_.begin());
    }
}

std::size_t recycling_pixel_pool::made() const {
    std::lock_guard lock(mutex_);
    return made_;
}

}  // namespace platform
