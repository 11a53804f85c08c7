#include "x_probe.hpp"

#include <stdexcept>

namespace x11_test {

x_probe::x_probe(const std::string& display) : d_(XOpenDisplay(display.c_str())) {
    if (d_ == nullptr) throw std::runtime_error("cannot open " + display);
}

x_probe::~x_probe() { XCloseDisplay(d_); }

platform::RECT x_probe::outer_rect(Window client) {
    Window w = client;
    for (;;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned n = 0;
        XQueryTree(d_, w, &root, &parent, &children, &n);
        if (children) XFree(children);
        if (parent == root || parent == 0) break;
        w = parent;
    }
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(d_, w, &root, &x, &y, &width, &height, &border, &depth);
    return {x, y, static_cast<platform::LONG>(x + width + 2 * border), static_cast<platform::LONG>(y + height + 2 * border)};
}

void x_probe::client_origin(Window client, int& x, int& y) {
    Window child = 0;
    XTranslateCoordinates(d_, client, DefaultRootWindow(d_), 0, 0, &x, &y, &child);
}

void x_probe::pointer(int& x, int& y) {
    Window root = 0, child = 0;
    int wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(d_, DefaultRootWindow(d_), &root, &child, &x, &y, &wx, &wy, &mask);
}

}  // namespace x11_test
