#include "x11/connection.hpp"

#include <X11/Xatom.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <mutex>

// Last, for XESetWireToError (one connection's errors, before the process-wide handler): it
// defines min and max as macros.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace platform::x11 {
namespace {

// Xlib's callbacks name only the Display; this finds its connection's record. Never destroyed:
// a connection may close while the process exits, after ordinary static objects are gone.
struct registry {
    std::mutex mutex;
    std::map<Display*, connection_errors*> by_display;
};

registry& known() {
    static registry* const all = new registry;
    return *all;
}

connection_errors* errors_of(Display* d) {
    auto& r = known();
    const auto it = r.by_display.find(d);
    return it == r.by_display.end() ? nullptr : it->second;
}

// Every error of one of our connections comes here before any process-wide handler (a toolkit
// sets its own for the whole process, and may do so after us), and goes no further.
Bool take_error(Display* d, XErrorEvent* e, xError*) {
    std::lock_guard lock(known().mutex);
    connection_errors* errors = errors_of(d);
    if (errors == nullptr) return True;
    errors->last_code.store(e->error_code);
    errors->count.fetch_add(1);
    return False;
}

// The process-wide handler sees only other connections' errors: it hands them to the handler set
// before it, unless that is Xlib's own, which would end the process.
std::atomic<XErrorHandler> earlier_handler{nullptr};

int pass_on_error(Display* d, XErrorEvent* e) {
    const XErrorHandler earlier = earlier_handler.load();
    return earlier != nullptr ? earlier(d, e) : 0;
}

int record_io_error(Display* d) {
    std::lock_guard lock(known().mutex);
    if (connection_errors* errors = errors_of(d)) errors->lost.store(true);
    return 0;
}

// Called in place of exit() when the server is gone: the connection is left dead, the
// process goes on and later calls report failures.
void stay_alive(Display* d, void*) { record_io_error(d); }

void install_handlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        XInitThreads();
        const XErrorHandler earlier = XSetErrorHandler(pass_on_error);
        if (earlier != _XDefaultError && earlier != pass_on_error) earlier_handler.store(earlier);
        XSetIOErrorHandler(record_io_error);
    });
}

}  // namespace

connection::connection(const std::string& display_name) {
    install_handlers();
    display_ = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
    if (display_ == nullptr) {
        const char* env = display_name.empty() ? std::getenv("DISPLAY") : display_name.c_str();
        throw desktop_unreachable(std::string("cannot open the X display \"") + (env ? env : "") + "\"");
    }
    {
        std::lock_guard lock(known().mutex);
        known().by_display[display_] = &errors_;
    }
    // Error code 0 is never sent; Xlib leaves its slot unset.
    for (int code = 0; code < 256; ++code) XESetWireToError(display_, code, take_error);
    XSetIOErrorExitHandler(display_, stay_alive, nullptr);
    screen_ = DefaultScreen(display_);
    root_ = RootWindow(display_, screen_);

    std::array<const char*, 25> names{"_NET_SUPPORTING_WM_CHECK",
                                      "_NET_CLIENT_LIST_STACKING",
                                      "_NET_ACTIVE_WINDOW",
                                      "_NET_WM_NAME",
                                      "_NET_WM_PID",
                                      "_NET_FRAME_EXTENTS",
                                      "WM_STATE",
                                      "UTF8_STRING",
                                      "CLIPBOARD",
                                      "TARGETS",
                                      "MULTIPLE",
                                      "TIMESTAMP",
                                      "INCR",
                                      "TEXT",
                                      "text/plain;charset=utf-8",
                                      "QUORVEL_SELECTION",
                                      "_NET_SUPPORTED",
                                      "_NET_WORKAREA",
                                      "_NET_CURRENT_DESKTOP",
                                      "_NET_MOVERESIZE_WINDOW",
                                      "_NET_RESTACK_WINDOW",
                                      "_NET_WM_STATE",
                                      "_NET_WM_STATE_ABOVE",
                                      "_GTK_THEME_VARIANT",
                                      "QUORVEL_ROUND_TRIP"};
    std::array<Atom, names.size()> values{};
    XInternAtoms(display_, const_cast<char**>(names.data()), static_cast<int>(names.size()), False, values.data());
    atoms_ = {values[0],  values[1],  values[2],  values[3],  values[4],  values[5],  values[6],
              values[7],  values[8],  values[9],  values[10], values[11], values[12], values[13],
              values[14], values[15], values[16], values[17], values[18], values[19], values[20],
              values[21], values[22], values[23], values[24]};
}

connection::~connection() {
    if (display_ == nullptr) return;
    if (alive()) {
        XCloseDisplay(display_);
    } else {
        // Xlib cannot close a connection that died under a reading thread: it waits for that
        // reader for ever. The socket is closed and the rest of the connection left behind.
        ::close(ConnectionNumber(display_));
    }
    std::lock_guard lock(known().mutex);
    // A connection opened meanwhile may have been given the same address.
    const auto it = known().by_display.find(display_);
    if (it != known().by_display.end() && it->second == &errors_) known().by_display.erase(it);
}

namespace connection_testing {

connection_errors* errors_of(Display* d) {
    std::lock_guard lock(known().mutex);
    return platform::x11::errors_of(d);
}

void give_address(Display* d, connection_errors* errors) {
    std::lock_guard lock(known().mutex);
    if (errors == nullptr) {
        known().by_display.erase(d);
    } else {
        known().by_display[d] = errors;
    }
}

}  // namespace connection_testing

bool connection::alive() const { return !errors_.lost.load(); }

std::uint64_t connection::error_count() const { return errors_.count.load(); }

int connection::last_error_code() const { return errors_.last_code.load(); }

bool connection::round_trip(std::chrono::milliseconds limit) {
    if (!alive()) return false;
    if (marker_window_ == 0) {
        XSetWindowAttributes none{};
        marker_window_ = XCreateWindow(display_, root_, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &none);
    }
    // An event the server sends back to us: requests are handled in order, so once it is here
    // every earlier request has been handled and its error, if any, has reached us before it.
    XEvent marker{};
    marker.xclient.type = ClientMessage;
    marker.xclient.window = marker_window_;
    marker.xclient.message_type = atoms_.round_trip_marker;
    marker.xclient.format = 32;
    marker.xclient.data.l[0] = ++markers_sent_;
    XSendEvent(display_, marker_window_, False, NoEventMask, &marker);
    XFlush(display_);

    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        XEvent e;
        // Reads what has arrived without blocking; markers of calls that gave up are dropped.
        while (alive() && XCheckTypedWindowEvent(display_, marker_window_, ClientMessage, &e)) {
            if (e.xclient.message_type == atoms_.round_trip_marker && e.xclient.data.l[0] == markers_sent_) return true;
        }
        if (!alive()) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 20)));
    }
}

bool error_trap::ok() {
    if (!c_.alive()) return false;
    XSync(c_.display(), False);
    return c_.alive() && c_.error_count() == start_;
}

bool error_trap::ok_within(std::chrono::milliseconds limit) {
    return c_.round_trip(limit) && c_.alive() && c_.error_count() == start_;
}

namespace {

template <typename Read>
bool read_property(connection& c, Window w, Atom property, Atom type, int format, Read read) {
    if (!c.alive()) return false;
    Atom actual_type = None;
    int actual_format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // A synchronous request: a BadWindow comes back as its status, not later.
    const int status = XGetWindowProperty(c.display(), w, property, 0, 1 << 24, False, type, &actual_type,
                                          &actual_format, &items, &after, &data);
    const bool good = status == Success && c.alive() && actual_type == type && actual_format == format;
    if (good) read(data, items);
    if (data) XFree(data);
    return good;
}

}  // namespace

std::optional<std::vector<long>> long_property(connection& c, Window w, Atom property, Atom type) {
    std::vector<long> out;
    const bool good = read_property(c, w, property, type, 32, [&](unsigned char* data, unsigned long items) {
        const long* values = reinterpret_cast<const long*>(data);
        out.assign(values, values + items);
    });
    if (!good) return std::nullopt;
    return out;
}

std::optional<std::string> byte_property(connection& c, Window w, Atom property, Atom type) {
    std::string out;
    const bool good = read_property(c, w, property, type, 8, [&](unsigned char* data, unsigned long items) {
        out.assign(reinterpret_cast<const char*>(data), items);
    });
    if (!good) return std::nullopt;
    return out;
}

}  // namespace platform::x11
