#include "x11/capture.hpp"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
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

// One row of 32-bit BGRX pixels into BGRA with alpha 255: the one copy of the pixels, the
// alpha set in the same pass. Built for AVX2 too, chosen at run time.
__attribute__((target_clones("avx2", "default"), optimize("O3"))) void copy_opaque(const std::uint8_t* from,
                                                                                     std::uint8_t* to, int pixels) {
    for (int x = 0; x < pixels; ++x) {
        std::uint32_t p;
        std::memcpy(&p, from + static_cast<std::size_t>(x) * 4, 4);
        p |= 0xFF000000u;
        std::memcpy(to + static_cast<std::size_t>(x) * 4, &p, 4);
    }
}

void convert(XImage* from, image& to) {
    const bool bgrx = from->bits_per_pixel == 32 && from->byte_order == LSBFirst && from->red_mask == 0xFF0000 &&
                      from->green_mask == 0xFF00 && from->blue_mask == 0xFF;
    for (int y = 0; y < to.height; ++y) {
        std::uint8_t* out = to.pixel(0, y);
        if (bgrx) {
            const auto* row = reinterpret_cast<const std::uint8_t*>(from->data) + static_cast<std::size_t>(y) * from->bytes_per_line;
            copy_opaque(row, out, to.width);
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

    // The screen's size and where desktop (0, 0) lies on it, read again only after the server
    // has reported a change of the screen or its monitors (or at the first grab).
    void watch_screen() {
        if (watching) return;
        watching = true;
        Display* d = conn.display();
        int error_base = 0;
        if (XRRQueryExtension(d, &randr_events, &error_base)) {
            XRRSelectInput(d, conn.root(), RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
        } else {
            randr_events = -1;
        }
        XSelectInput(d, conn.root(), StructureNotifyMask);
    }

    // Reads the events that have arrived, without waiting for the server.
    void note_screen_changes() {
        Display* d = conn.display();
        while (conn.alive() && XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            const bool randr = randr_events >= 0 && (e.type == randr_events + RRScreenChangeNotify ||
                                                     e.type == randr_events + RRNotify);
            if (randr && e.type == randr_events + RRScreenChangeNotify) XRRUpdateConfiguration(&e);
            if (randr || (e.type == ConfigureNotify && e.xconfigure.window == conn.root())) geometry_known = false;
        }
    }

    void ensure_geometry() {
        watch_screen();
        note_screen_changes();
        if (geometry_known || !conn.alive()) return;
        screen_origin = desktop_origin(conn);
        Window root_return = 0;
        int rx = 0, ry = 0;
        unsigned border = 0, depth = 0;
        screen_width = screen_height = 0;
        XGetGeometry(conn.display(), conn.root(), &root_return, &rx, &ry, &screen_width, &screen_height, &border, &depth);
        geometry_known = conn.alive() && screen_width > 0;
    }

    // One round trip: a failed grab comes back as the reply's error.
    bool grab_shared(int x, int y, image& out) {
        Display* d = conn.display();
        XImage* img = XShmCreateImage(d, DefaultVisual(d, conn.screen()), DefaultDepth(d, conn.screen()), ZPixmap,
                                      nullptr, &segment, out.width, out.height);
        if (img == nullptr) return false;
        const std::size_t bytes = static_cast<std::size_t>(img->bytes_per_line) * img->height;
        bool good = ensure_segment(bytes);
        if (good) {
            img->data = segment.shmaddr;
            good = XShmGetImage(d, conn.root(), img, x, y, AllPlanes) && conn.alive();
            if (good) convert(img, out);
        }
        img->data = nullptr;
        XDestroyImage(img);
        return good;
    }

    bool grab_plain(int x, int y, image& out) {
        XImage* img = XGetImage(conn.display(), conn.root(), x, y, static_cast<unsigned>(out.width),
                                static_cast<unsigned>(out.height), AllPlanes, ZPixmap);
        const bool good = img != nullptr && conn.alive();
        if (good) convert(img, out);
        if (img) XDestroyImage(img);
        return good;
    }

    // Either method as the context can; false when the server refused both.
    bool grab_any(capture_method preferred, int x, int y, image& out, capture_method& used) {
        if (preferred == capture_method::shared_memory && shm_usable != 0) {
            if (shm_usable < 0) shm_usable = XShmQueryExtension(conn.display()) ? 1 : 0;
            if (shm_usable == 1) {
                if (grab_shared(x, y, out)) {
                    used = capture_method::shared_memory;
                    return true;
                }
                if (!attached) shm_usable = 0;  // a remote server, or no shared memory here: copy through the socket
            }
        }
        used = capture_method::get_image;
        return grab_plain(x, y, out);
    }

    bool fits(long x, long y, int width, int height) const {
        return x >= 0 && y >= 0 && x + width <= static_cast<long>(screen_width) && y + height <= static_cast<long>(screen_height);
    }

    connection conn;
    XShmSegmentInfo segment{};
    bool attached = false;
    std::size_t capacity = 0;
    int shm_usable = -1;  // unknown, no, yes

    bool watching = false;
    int randr_events = -1;
    bool geometry_known = false;
    origin screen_origin;
    unsigned screen_width = 0;
    unsigned screen_height = 0;
};

capturer::capturer(std::string display_name, capture_method preferred)
    : display_name_(std::move(display_name)), preferred_(preferred), pixels_(std::make_shared<recycling_pixel_pool>()) {}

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

std::size_t capturer::buffers_made() const { return pixels_->made(); }

image capturer::grab(int left, int top, int width, int height) {
    if (width <= 0 || height <= 0) throw capture_error("capture: empty rectangle");
    auto ctx = borrow();
    connection& conn = ctx->conn;
    if (!conn.alive()) throw capture_error("capture: the X server has gone away");

    const auto leaves = [&] {
        return capture_error("capture: the rectangle " + std::to_string(left) + "," + std::to_string(top) + " " +
                             std::to_string(width) + "x" + std::to_string(height) + " leaves the screen");
    };
    ctx->ensure_geometry();
    long x = static_cast<long>(left) + ctx->screen_origin.x, y = static_cast<long>(top) + ctx->screen_origin.y;
    if (!ctx->fits(x, y, width, height)) {
        give_back(std::move(ctx));
        throw leaves();
    }

    image out = recycling_pixel_pool::lend(pixels_, width, height);
    capture_method used = capture_method::get_image;
    bool good = ctx->grab_any(preferred_, static_cast<int>(x), static_cast<int>(y), out, used);
    if (!good && conn.alive()) {
        // The screen may have changed before its event reached us: read it again, once.
        ctx->geometry_known = false;
        ctx->ensure_geometry();
        x = static_cast<long>(left) + ctx->screen_origin.x;
        y = static_cast<long>(top) + ctx->screen_origin.y;
        if (!ctx->fits(x, y, width, height)) {
            give_back(std::move(ctx));
            throw leaves();
        }
        good = ctx->grab_any(preferred_, static_cast<int>(x), static_cast<int>(y), out, used);
    }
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
