#include "x11/capture.hpp"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "x11/connection.hpp"
#include "x11/monitors.hpp"

namespace platform::x11 {
namespace {

constexpr std::size_t idle_contexts_kept = 4;

// Shifts that bring a channel mask down to its lowest bit.
int shift_of(unsigned long mask) {
    int s = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++s;
    }
    return s;
}

std::uint8_t channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    const unsigned long value = (pixel & mask) >> shift_of(mask);
    const unsigned long top = mask >> shift_of(mask);
    return static_cast<std::uint8_t>(top >= 255 ? value >> (std::bit_width(top) - 8) : value * 255 / top);
}

void convert(XImage* from, image& to) {
    const bool bgrx = from->bits_per_pixel == 32 && from->byte_order == LSBFirst && from->red_mask == 0xFF0000 &&
                      from->green_mask == 0xFF00 && from->blue_mask == 0xFF;
    for (int y = 0; y < to.height; ++y) {
        std::uint8_t* out = to.pixel(0, y);
        if (bgrx) {
            const auto* row = reinterpret_cast<const std::uint8_t*>(from->data) + static_cast<std::size_t>(y) * from->bytes_per_line;
            std::memcpy(out, row, static_cast<std::size_t>(to.width) * 4);
            for (int x = 0; x < to.width; ++x) out[x * 4 + 3] = 255;
            continue;
        }
        for (int x = 0; x < to.width; ++x) {
            const unsigned long p = XGetPixel(from, x, y);
            out[x * 4 + 0] = channel(p, from->blue_mask);
            out[x * 4 + 1] = channel(p, from->green_mask);
            out[x * 4 + 2] = channel(p, from->red_mask);
            out[x * 4 + 3] = 255;
        }
    }
}

}  // namespace

struct capturer::context {
    explicit context(const std::string& name) : conn(name) {}
    ~context() { drop_segment(); }

    void drop_segment() {
        if (segment.shmaddr == nullptr) return;
        if (attached && conn.alive()) {
            XShmDetach(conn.display(), &segment);
            XSync(conn.display(), False);
        }
        shmdt(segment.shmaddr);
        segment = {};
        attached = false;
        capacity = 0;
    }

    // A segment of at least the size, shared with the server.
    bool ensure_segment(std::size_t bytes) {
        if (attached && capacity >= bytes) return true;
        drop_segment();
        const std::size_t size = std::max<std::size_t>(bytes, 1 << 20);
        segment.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (segment.shmid < 0) return false;
        segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
        if (segment.shmaddr == reinterpret_cast<char*>(-1)) {
            segment.shmaddr = nullptr;
            shmctl(segment.shmid, IPC_RMID, nullptr);
            return false;
        }
        segment.readOnly = False;
        error_trap trap(conn);
        XShmAttach(conn.display(), &segment);
        attached = trap.ok();
        // Marked for removal now: it goes away with the last of us and the server to detach.
        shmctl(segment.shmid, IPC_RMID, nullptr);
        if (!attached) {
            shmdt(segment.shmaddr);
            segment = {};
            return false;
        }
        capacity = size;
        return true;
    }

    bool grab_shared(int x, int y, image& out) {
        Display* d = conn.display();
        XImage* img = XShmCreateImage(d, DefaultVisual(d, conn.screen()), DefaultDepth(d, conn.screen()), ZPixmap,
                                      nullptr, &segment, out.width, out.height);
        if (img == nullptr) return false;
        const std::size_t bytes = static_cast<std::size_t>(img->bytes_per_line) * img->height;
        bool good = ensure_segment(bytes);
        if (good) {
            img->data = segment.shmaddr;
            error_trap trap(conn);
            good = XShmGetImage(d, conn.root(), img, x, y, AllPlanes) && trap.ok();
            if (good) convert(img, out);
        }
        img->data = nullptr;
        XDestroyImage(img);
        return good;
    }

    bool grab_plain(int x, int y, image& out) {
        error_trap trap(conn);
        XImage* img = XGetImage(conn.display(), conn.root(), x, y, static_cast<unsigned>(out.width),
                                static_cast<unsigned>(out.height), AllPlanes, ZPixmap);
        const bool good = img != nullptr && trap.ok();
        if (good) convert(img, out);
        if (img) XDestroyImage(img);
        return good;
    }

    connection conn;
    XShmSegmentInfo segment{};
    bool attached = false;
    std::size_t capacity = 0;
    int shm_usable = -1;  // unknown, no, yes
};

capturer::capturer(std::string display_name, capture_method preferred)
    : display_name_(std::move(display_name)), preferred_(preferred) {}

capturer::~capturer() = default;

std::unique_ptr<capturer::context> capturer::borrow() {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return c;
        }
    }
    try {
        return std::make_unique<context>(display_name_);
    } catch (const desktop_unreachable& e) {
        throw capture_error(std::string("capture: ") + e.what());
    }
}

void capturer::give_back(std::unique_ptr<context> c) {
    if (!c->conn.alive()) return;
    std::lock_guard lock(mutex_);
    if (idle_.size() < idle_contexts_kept) idle_.push_back(std::move(c));
}

capture_method capturer::method_used() const {
    std::lock_guard lock(mutex_);
    return last_;
}

image capturer::grab(int left, int top, int width, int height) {
    if (width <= 0 || height <= 0) throw capture_error("capture: empty rectangle");
    auto ctx = borrow();
    connection& conn = ctx->conn;
    if (!conn.alive()) throw capture_error("capture: the X server has gone away");

    const origin o = desktop_origin(conn);
    Window root_return = 0;
    int rx = 0, ry = 0;
    unsigned screen_w = 0, screen_h = 0, border = 0, depth = 0;
    XGetGeometry(conn.display(), conn.root(), &root_return, &rx, &ry, &screen_w, &screen_h, &border, &depth);
    const long x = static_cast<long>(left) + o.x, y = static_cast<long>(top) + o.y;
    if (x < 0 || y < 0 || x + width > static_cast<long>(screen_w) || y + height > static_cast<long>(screen_h)) {
        give_back(std::move(ctx));
        throw capture_error("capture: the rectangle " + std::to_string(left) + "," + std::to_string(top) + " " +
                            std::to_string(width) + "x" + std::to_string(height) + " leaves the screen");
    }

    image out(width, height);
    bool good = false;
    capture_method used = capture_method::get_image;
    if (preferred_ == capture_method::shared_memory && ctx->shm_usable != 0) {
        if (ctx->shm_usable < 0) ctx->shm_usable = XShmQueryExtension(conn.display()) ? 1 : 0;
        if (ctx->shm_usable == 1) {
            good = ctx->grab_shared(static_cast<int>(x), static_cast<int>(y), out);
            if (good) {
                used = capture_method::shared_memory;
            } else if (!ctx->attached) {
                ctx->shm_usable = 0;  // a remote server, or no shared memory here: copy through the socket
            }
        }
    }
    if (!good) good = ctx->grab_plain(static_cast<int>(x), static_cast<int>(y), out);
    const bool alive = conn.alive();
    give_back(std::move(ctx));
    if (!good) throw capture_error(alive ? "capture: the X server refused the grab" : "capture: the X server has gone away");
    {
        std::lock_guard lock(mutex_);
        last_ = used;
    }
    return out;
}

}  // namespace platform::x11
