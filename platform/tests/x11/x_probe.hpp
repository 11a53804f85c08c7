#pragma once
// Looks at the X server directly, past the backend, to check what the backend says.
#include <X11/Xlib.h>

#include <string>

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

private:
    Display* d_;
};

}  // namespace x11_test
