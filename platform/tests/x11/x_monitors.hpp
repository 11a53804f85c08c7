#pragma once
// Monitors laid on the test's X screen through RandR.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace x11_test {

// A monitor 1280 x 1440 at x; the one that takes the screen's output replaces the whole-screen one.
inline void add_monitor(Display* d, const char* name, int x, bool primary, bool takes_output) {
    XRRMonitorInfo m{};
    m.name = XInternAtom(d, name, False);
    m.primary = primary;
    m.x = x;
    m.y = 0;
    m.width = 1280;
    m.height = 1440;
    m.mwidth = 300;
    m.mheight = 340;
    XRRScreenResources* resources = XRRGetScreenResources(d, DefaultRootWindow(d));
    if (takes_output && resources != nullptr && resources->noutput > 0) {
        m.noutput = 1;
        m.outputs = resources->outputs;
    }
    XRRSetMonitor(d, DefaultRootWindow(d), &m);
    XSync(d, False);
    if (resources) XRRFreeScreenResources(resources);
}

}  // namespace x11_test
