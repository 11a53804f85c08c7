/*
 * Reads and changes X windows over one connection of its own, opened in the constructor and closed
 * in the destructor. The property readers pass data on only when the server reports the type and
 * format asked for, so a missing or differently typed property gives an empty result. has_state
 * and stacking_bottom_up build on long_property. The methods that change something end in XSync,
 * so the server has handled the request when they return.
 */
#include "x_probe.hpp"

#include <X11/Xatom.h>

#include <algorithm>
#include <stdexcept>

namespace x11_test {

x_probe::x_probe(const std::string& display) : d_(XOpenDisplay(display.c_str())) {
    // A throw here means the destructor never runs, so XCloseDisplay doesn't see a null display.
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
        // The climb ends at the window whose parent is the root. A parent of 0 means w is the root
        // itself or the query failed.
        if (parent == root || parent == 0) break;
        w = parent;
    }
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(d_, w, &root, &x, &y, &width, &height, &border, &depth);
    // X gives the size without the border, so it is added on both sides: x 100, width 320 and
    // border 1 make a right edge of 422.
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

std::optional<std::string> x_probe::text_property(Window w, const char* name, const char* type) {
    Atom actual = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom wanted = XInternAtom(d_, type, False);
    std::optional<std::string> out;
    // The length counts 32-bit units, so at most 4096 bytes of text come back.
    if (XGetWindowProperty(d_, w, XInternAtom(d_, name, False), 0, 1024, False, wanted, &actual, &format, &items, &after,
                           &data) == Success &&
        actual == wanted && format == 8) {
        out = std::string(reinterpret_cast<const char*>(data), items);
    }
    if (data) XFree(data);
    return out;
}

std::vector<long> x_probe::long_property(Window w, const char* name, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> out;
    if (XGetWindowProperty(d_, w, XInternAtom(d_, name, False), 0, 1024, False, type, &actual, &format, &items, &after,
                           &data) == Success &&
        actual == type && format == 32) {
        // Xlib hands out format 32 items as an array of long, even where long has 64 bits.
        const long* values = reinterpret_cast<const long*>(data);
        out.assign(values, values + items);
    }
    if (data) XFree(data);
    return out;
}

void x_probe::set_long_property(Window w, const char* name, Atom type, const std::vector<long>& values) {
    XChangeProperty(d_, w, XInternAtom(d_, name, False), type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
    XSync(d_, False);
}

bool x_probe::has_state(Window client, const char* state) {
    const auto states = long_property(client, "_NET_WM_STATE", XA_ATOM);
    return std::find(states.begin(), states.end(), static_cast<long>(XInternAtom(d_, state, False))) != states.end();
}

Window x_probe::make_child(Window parent) {
    const Window w = XCreateSimpleWindow(d_, parent, 10, 10, 50, 40, 0, 0, 0);
    XMapWindow(d_, w);
    XSync(d_, False);
    return w;
}

std::vector<Window> x_probe::stacking_bottom_up() {
    std::vector<Window> out;
    for (long w : long_property(DefaultRootWindow(d_), "_NET_CLIENT_LIST_STACKING", XA_WINDOW)) {
        out.push_back(static_cast<Window>(w));
    }
    return out;
}

}  // namespace x11_test
