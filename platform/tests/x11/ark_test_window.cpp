// A stand-in for the game window: titled like it, shows a known picture, says its process id,
// and writes every key, character and button event it receives to a log file, one a line.
// It can also stand in for a dialog (owned by another window) or for a task bar (a dock that
// keeps a strip of the screen's bottom edge for itself).
//   ark_test_window --log FILE [--title T] [--x X --y Y --w W --h H] [--iconic] [--no-pid]
//                   [--owner WINDOW] [--panel-bottom HEIGHT] [--unmapped]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "test_image.hpp"

namespace {

FILE* out = nullptr;

void log_line(const std::string& line) {
    std::fprintf(out, "%s\n", line.c_str());
    std::fflush(out);
}

std::string key_name(KeySym s) {
    const char* n = XKeysymToString(s);
    return n ? n : "0x" + std::to_string(s);
}

}  // namespace

int main(int argc, char** argv) {
    std::string log_path, title = "ARK: Survival Ascended";
    int x = 100, y = 100, w = 320, h = 200;
    bool iconic = false, with_pid = true, unmapped = false;
    unsigned long owner = 0;
    long panel_bottom = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (a == "--log") log_path = next();
        else if (a == "--title") title = next();
        else if (a == "--x") x = std::atoi(next().c_str());
        else if (a == "--y") y = std::atoi(next().c_str());
        else if (a == "--w") w = std::atoi(next().c_str());
        else if (a == "--h") h = std::atoi(next().c_str());
        else if (a == "--iconic") iconic = true;
        else if (a == "--no-pid") with_pid = false;
        else if (a == "--unmapped") unmapped = true;
        else if (a == "--owner") owner = std::strtoul(next().c_str(), nullptr, 0);
        else if (a == "--panel-bottom") panel_bottom = std::atol(next().c_str());
    }
    out = log_path.empty() ? stdout : std::fopen(log_path.c_str(), "w");
    if (out == nullptr) return 2;
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) return 3;
    const int screen = DefaultScreen(d);

    Window win = XCreateSimpleWindow(d, RootWindow(d, screen), x, y, static_cast<unsigned>(w),
                                     static_cast<unsigned>(h), 0, 0, 0);
    XSizeHints size{};
    size.flags = USPosition | USSize | PPosition | PSize;
    size.x = x;
    size.y = y;
    size.width = w;
    size.height = h;
    XSetWMNormalHints(d, win, &size);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = iconic ? IconicState : NormalState;
    XSetWMHints(d, win, &hints);
    XStoreName(d, win, title.c_str());
    XChangeProperty(d, win, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    if (with_pid) {
        const long pid = getpid();
        XChangeProperty(d, win, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        XTextProperty machine{};
        char* host_list[] = {host};
        XStringListToTextProperty(host_list, 1, &machine);
        XSetWMClientMachine(d, win, &machine);
        XFree(machine.value);
    }
    if (owner != 0) XSetTransientForHint(d, win, owner);
    if (panel_bottom > 0) {
        const Atom dock = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
        XChangeProperty(d, win, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&dock), 1);
        // left, right, top, bottom, then the spans along each edge: the bottom one is ours.
        const long strut[12] = {0, 0, 0, panel_bottom, 0, 0, 0, 0, 0, 0, x, x + w - 1};
        XChangeProperty(d, win, XInternAtom(d, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(strut), 12);
        XChangeProperty(d, win, XInternAtom(d, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(strut), 4);
    }
    XSelectInput(d, win, KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | ExposureMask |
                             StructureNotifyMask);

    XImage* picture = XCreateImage(d, DefaultVisual(d, screen), static_cast<unsigned>(DefaultDepth(d, screen)), ZPixmap, 0,
                                   nullptr, static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
    picture->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(picture->bytes_per_line) * h));
    for (int py = 0; py < h; ++py) {
        for (int px = 0; px < w; ++px) {
            const auto p = x11_test::test_pixel(px, py);
            XPutPixel(picture, px, py,
                      (static_cast<unsigned long>(p.r) << 16) | (static_cast<unsigned long>(p.g) << 8) | p.b);
        }
    }
    GC gc = XCreateGC(d, win, 0, nullptr);
    if (!unmapped) XMapWindow(d, win);
    XSync(d, False);
    bool ready = false;
    if (iconic || unmapped) {
        log_line("ready");
        ready = true;
    }

    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        switch (e.type) {
            case Expose:
                if (e.xexpose.count == 0) {
                    XPutImage(d, win, gc, picture, 0, 0, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
                    XSync(d, False);
                    if (!ready) log_line("ready");
                    ready = true;
                }
                break;
            case KeyPress:
            case KeyRelease: {
                char text[16] = {};
                KeySym symbol = NoSymbol;
                const int n = XLookupString(&e.xkey, text, sizeof text, &symbol, nullptr);
                const KeySym base = XLookupKeysym(&e.xkey, 0);
                const bool press = e.type == KeyPress;
                log_line(std::string(press ? "key_press " : "key_release ") + key_name(base) + " " +
                         std::to_string(e.xkey.state & (ShiftMask | ControlMask | Mod1Mask)) + " " +
                         std::to_string(e.xkey.send_event ? 1 : 0));
                if (press) {
                    unsigned long cp = 0;
                    if ((symbol & 0xFF000000UL) == 0x01000000UL) {
                        cp = symbol & 0x00FFFFFFUL;
                    } else if (n > 0) {
                        cp = static_cast<unsigned char>(text[0]);
                    }
                    if (cp != 0) log_line("char " + std::to_string(cp));
                }
                break;
            }
            case ButtonPress:
            case ButtonRelease:
                log_line(std::string(e.type == ButtonPress ? "button_press " : "button_release ") +
                         std::to_string(e.xbutton.button) + " " + std::to_string(e.xbutton.x) + " " +
                         std::to_string(e.xbutton.y) + " " + std::to_string(e.xbutton.send_event ? 1 : 0));
                break;
            case MappingNotify: XRefreshKeyboardMapping(&e.xmapping); break;
            default: break;
        }
    }
}
