#pragma once
// Looks at the X server directly, past the backend, to check what the backend says.
#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/types.hpp"

namespace x11_test {

class x_probe {
public:
    explicit x_probe(const std::string& display);
    ~x_probe();
    x_probe(const x_probe&) = delete;
    x_probe& operator=(const x_probe&) = delete;

    Display* display() const { return d_; }
    // The outermost window holding the client (the manager's frame, or the client itself).
    platform::RECT outer_rect(Window client);
    // Where the client's own area starts on the screen.
    void client_origin(Window client, int& x, int& y);
    void pointer(int& x, int& y);
    // A property of the window, empty when it has none of that type.
    std::optional<std::string> text_property(Window w, const char* name, const char* type = "UTF8_STRING");
    std::vector<long> long_property(Window w, const char* name, Atom type);
    void set_long_property(Window w, const char* name, Atom type, const std::vector<long>& values);
    bool has_state(Window client, const char* state);  // in _NET_WM_STATE
    // A window inside another one (made by this connection, gone with it).
    Window make_child(Window parent);
    // The clients of the manager from the bottom of the stack up.
    std::vector<Window> stacking_bottom_up();

private:
    Display* d_;
};

}  // namespace x11_test
