#pragma once
// One Xlib connection: opened and closed with the object, its protocol errors recorded instead
// of ending the process, the loss of the server noticed instead of exiting, and the atoms the
// backend speaks interned once.
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.hpp"  // desktop_unreachable

namespace platform::x11 {

struct atoms {
    Atom net_supporting_wm_check;
    Atom net_client_list_stacking;
    Atom net_active_window;
    Atom net_wm_name;
    Atom net_wm_pid;
    Atom net_frame_extents;
    Atom wm_state;
    Atom utf8_string;
    Atom clipboard;
    Atom targets;
    Atom multiple;
    Atom timestamp;
    Atom incr;
    Atom text;
    Atom text_plain_utf8;
    Atom selection_property;  // where a converted selection is delivered to us
    Atom net_supported;
    Atom net_workarea;
    Atom net_current_desktop;
    Atom net_moveresize_window;
    Atom net_restack_window;
    Atom net_wm_state;
    Atom net_wm_state_above;
    Atom gtk_theme_variant;
    Atom round_trip_marker;
};

// What the server has said about one connection, written from Xlib's callbacks.
struct connection_errors {
    std::atomic<std::uint64_t> count{0};
    std::atomic<int> last_code{0};
    std::atomic<bool> lost{false};
};

class connection {
public:
    // "" opens $DISPLAY. Throws platform::desktop_unreachable when the server cannot be reached.
    explicit connection(const std::string& display_name);
    ~connection();
    connection(const connection&) = delete;
    connection& operator=(const connection&) = delete;

    Display* display() const { return display_; }
    Window root() const { return root_; }
    int screen() const { return screen_; }
    const struct atoms& atom() const { return atoms_; }
    // False once the server has gone away; every later request is then a no-op.
    bool alive() const;
    std::uint64_t error_count() const;
    int last_error_code() const;
    // Waits at most limit for the server to have handled every request made so far (XSync
    // waits for ever on a server that has stopped answering). False when it has not in time
    // or the connection is lost.
    bool round_trip(std::chrono::milliseconds limit);

private:
    // Owned here, not in a process-wide table: a connection may close while the process exits,
    // after ordinary static objects are gone.
    connection_errors errors_;
    Display* display_ = nullptr;
    Window root_ = 0;
    int screen_ = 0;
    struct atoms atoms_ {};
    Window marker_window_ = 0;  // ours, so events sent to it come back to us alone
    long markers_sent_ = 0;
};

// Marks the requests made from here on: ok() waits for the server to handle them and tells
// whether every one of them succeeded.
class error_trap {
public:
    explicit error_trap(connection& c) : c_(c), start_(c.error_count()) {}
    bool ok();
    // The same, waiting at most limit for the server; false when it has not answered in time.
    bool ok_within(std::chrono::milliseconds limit);

private:
    connection& c_;
    std::uint64_t start_;
};

namespace connection_testing {
// The record Xlib's callbacks find for a display, and a record put there as a connection
// opened at the same address puts its own (a closed display's address may be given again).
connection_errors* errors_of(Display* d);
void give_address(Display* d, connection_errors* errors);  // none: forgotten
}  // namespace connection_testing

// Window properties, empty when absent or of another type. Format-32 items come as longs.
std::optional<std::vector<long>> long_property(connection& c, Window w, Atom property, Atom type);
std::optional<std::string> byte_property(connection& c, Window w, Atom property, Atom type);

}  // namespace platform::x11
