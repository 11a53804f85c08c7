// Reads the desktop's raw XTest input on a connection of our own (a camera turn is raw motion,
// since the pointer stops at the screen's edge) and tells what a sent key types.
#include "x_input.hpp"

#include "platform/utf.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <poll.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace practice {
namespace {

std::string key_name(KeySym s) {
    if (s >= XK_a && s <= XK_z) return std::string(1, static_cast<char>('A' + (s - XK_a)));
    if (s >= XK_A && s <= XK_Z) return std::string(1, static_cast<char>('A' + (s - XK_A)));
    static const char* digits[] = {"Zero", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"};
    if (s >= XK_0 && s <= XK_9) return digits[s - XK_0];
    if (s >= XK_F1 && s <= XK_F12) return "F" + std::to_string(s - XK_F1 + 1);
    static const std::map<KeySym, std::string> named{
        {XK_grave, "Tilde"},          {XK_Return, "Enter"},        {XK_Escape, "Escape"},
        {XK_Tab, "Tab"},              {XK_space, "SpaceBar"},      {XK_Shift_L, "LeftShift"},
        {XK_Shift_R, "RightShift"},   {XK_Control_L, "LeftControl"}, {XK_Control_R, "RightControl"},
        {XK_Alt_L, "LeftAlt"},        {XK_Alt_R, "RightAlt"},      {XK_Up, "Up"},
        {XK_Down, "Down"},            {XK_Left, "Left"},           {XK_Right, "Right"},
        {XK_BackSpace, "BackSpace"},  {XK_minus, "Hyphen"},        {XK_Delete, "Delete"},
    };
    const auto it = named.find(s);
    return it == named.end() ? std::string("Sym") + std::to_string(s) : it->second;
}

// The character a keysym types, or 0: Latin-1 keysyms are their code points, and the Unicode
// range holds any other character.
char32_t character_of(KeySym s) {
    if ((s >= 0x20 && s <= 0x7e) || (s >= 0xa0 && s <= 0xff)) return static_cast<char32_t>(s);
    if (s >= 0x01000100 && s <= 0x0110ffff) {
        const auto c = static_cast<char32_t>(s - 0x01000000);
        if (c < 0xd800 || c > 0xdfff) return c;
    }
    return 0;
}

std::string utf8_of(char32_t c) {
    return c == 0 ? std::string() : platform::code_points_to_utf8(std::u32string(1, c));
}

}  // namespace

// Reads the desktop's raw XTest input on its own connection.
class x_input::reader {
public:
    reader(unsigned long target, std::function<void(const input_event&)> sink) : sink_(std::move(sink)), target_(target) {
        trace_ = std::getenv("QV_PRACTICE_TRACE") != nullptr;
        d_ = XOpenDisplay(nullptr);
        if (d_ != nullptr) {
            clip_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), -10, -10, 1, 1, 0, 0, 0);
            clipboard_ = XInternAtom(d_, "CLIPBOARD", False);
            utf8_ = XInternAtom(d_, "UTF8_STRING", False);
            targets_ = XInternAtom(d_, "TARGETS", False);
            paste_ = XInternAtom(d_, "PRACTICE_PASTE", False);
        }
        thread_ = std::thread([this] { run(); });
    }
    ~reader() {
        stop_ = true;
        thread_.join();
        if (d_ != nullptr) XCloseDisplay(d_);
    }

    // The game's clipboard: owned by our own window and served from the reader's thread.
    void own_clipboard(const std::string& text) {
        if (d_ == nullptr) return;
        {
            std::lock_guard lock(text_mutex_);
            owned_text_ = text;
        }
        XSetSelectionOwner(d_, clipboard_, clip_, CurrentTime);
        XFlush(d_);
    }

    // A key event sent to the window, as the game reads it.
    input_event sent_key(bool press, unsigned keycode, unsigned state) {
        input_event e;
        e.type = press ? input_event::kind::posted_key : input_event::kind::posted_key_up;
        if (d_ == nullptr) return e;
        XKeyEvent key{};
        key.type = press ? KeyPress : KeyRelease;
        key.display = d_;
        key.window = target_;
        key.keycode = keycode;
        key.state = state;
        key.same_screen = True;
        e.key = key_name(XLookupKeysym(&key, 0));
        char text[8] = {};
        KeySym typed = NoSymbol;
        XKeyEvent plain = key;
        plain.state &= ~ControlMask;
        const int n = XLookupString(&plain, text, sizeof text - 1, &typed, nullptr);
        // The text is the keysym's character: XLookupString gives Latin-1 bytes at best, and
        // nothing for a character of another script typed through a Unicode keysym.
        e.text = utf8_of(character_of(typed));
        if (e.text.empty() && n == 1 && static_cast<unsigned char>(text[0]) >= 0x20 &&
            static_cast<unsigned char>(text[0]) < 0x7f) {
            e.text.assign(text, 1);
        }
        e.control = (state & ControlMask) != 0;
        // DropItem acts on the slot under the pointer, which XTest has moved.
        if (press) {
            Window root = 0, child = 0;
            int rx = 0, ry = 0;
            unsigned int pointer_state = 0;
            XQueryPointer(d_, target_, &root, &child, &rx, &ry, &e.x, &e.y, &pointer_state);
        }
        return e;
    }

private:
    void post(const input_event& e) { sink_(e); }

    void answer(const XSelectionRequestEvent& request) {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = request.display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = None;
        const Atom property = request.property == None ? request.target : request.property;
        if (request.target == targets_) {
            const Atom offered[] = {targets_, utf8_, XA_STRING};
            XChangeProperty(d_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 3);
            reply.property = property;
        } else if (request.target == utf8_ || request.target == XA_STRING) {
            std::string text;
            {
                std::lock_guard lock(text_mutex_);
                text = owned_text_;
            }
            XChangeProperty(d_, request.requestor, property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
            reply.property = property;
        }
        XSendEvent(d_, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        XFlush(d_);
    }

    // Ctrl+V: the CLIPBOARD's text, asked of its owner now, in the order of the input.
    std::string read_clipboard() {
        XConvertSelection(d_, clipboard_, utf8_, paste_, clip_, CurrentTime);
        XFlush(d_);
        XEvent ev;
        for (int waited = 0; waited < 400; ++waited) {
            if (XCheckTypedWindowEvent(d_, clip_, SelectionRequest, &ev)) answer(ev.xselectionrequest);
            if (XCheckTypedWindowEvent(d_, clip_, SelectionNotify, &ev)) {
                if (ev.xselection.property == None) return {};
                Atom type = None;
                int format = 0;
                unsigned long items = 0, after = 0;
                unsigned char* data = nullptr;
                std::string text;
                if (XGetWindowProperty(d_, clip_, paste_, 0, 1 << 20, True, AnyPropertyType, &type, &format, &items,
                                       &after, &data) == Success &&
                    data != nullptr) {
                    text.assign(reinterpret_cast<const char*>(data), items);
                }
                if (data) XFree(data);
                return text;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::fprintf(stderr, "practice_game: the clipboard owner did not answer\n");
        return {};
    }

    void run() {
        Display* d = d_;
        if (d == nullptr) return;
        // Sent keys and clicks are read on the toolkit's own connection (sent_key), where they
        // keep the order they were posted in, as a window's message queue does: only one client
        // may take a window's button presses, and the toolkit holds them.
        int opcode = 0, event = 0, error = 0;
        if (XQueryExtension(d, "XInputExtension", &opcode, &event, &error)) {
            int major = 2, minor = 2;
            XIQueryVersion(d, &major, &minor);
            unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
            XISetMask(bits, XI_RawKeyPress);
            XISetMask(bits, XI_RawKeyRelease);
            XISetMask(bits, XI_RawMotion);
            XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
            XISelectEvents(d, DefaultRootWindow(d), &mask, 1);
        }
        XSync(d, False);
        std::fprintf(stderr, "practice_game: reading input of window 0x%lx\n", target_);
        while (!stop_) {
            if (XPending(d) == 0) {
                pollfd fd{ConnectionNumber(d), POLLIN, 0};
                ::poll(&fd, 1, 50);
                continue;
            }
            XEvent ev;
            XNextEvent(d, &ev);
            if (trace_) std::fprintf(stderr, "practice_game: X event %d send_event %d\n", ev.type, ev.xany.send_event);
            if (ev.type == SelectionRequest) {
                answer(ev.xselectionrequest);
                continue;
            }
            if (ev.type == MappingNotify) {
                XRefreshKeyboardMapping(&ev.xmapping);
                continue;
            }
            if (ev.type == GenericEvent && ev.xcookie.extension == opcode && XGetEventData(d, &ev.xcookie)) {
                const auto* raw = static_cast<const XIRawEvent*>(ev.xcookie.data);
                input_event e;
                if (ev.xcookie.evtype == XI_RawMotion) {
                    e.type = input_event::kind::raw_motion;
                    const double* value = raw->raw_values;
                    for (int axis = 0; axis < raw->valuators.mask_len * 8; ++axis) {
                        if (!XIMaskIsSet(raw->valuators.mask, axis)) continue;
                        if (axis == 0) e.dx = *value;
                        if (axis == 1) e.dy = *value;
                        ++value;
                    }
                } else {
                    e.type = ev.xcookie.evtype == XI_RawKeyPress ? input_event::kind::raw_key
                                                                 : input_event::kind::raw_key_up;
                    e.key = key_name(XkbKeycodeToKeysym(d, static_cast<KeyCode>(raw->detail), 0, 0));
                    if (e.type == input_event::kind::raw_key) {
                        if (e.key == "LeftControl") control_held_ = true;
                    } else if (e.key == "LeftControl") {
                        control_held_ = false;
                    }
                    Window root = 0, child = 0;
                    int rx = 0, ry = 0, wx = 0, wy = 0;
                    unsigned int state = 0;
                    XQueryPointer(d, target_, &root, &child, &rx, &ry, &wx, &wy, &state);
                    e.x = wx;
                    e.y = wy;
                }
                XFreeEventData(d, &ev.xcookie);
                post(e);
                if (e.type == input_event::kind::raw_key && e.key == "V" && control_held_) {
                    input_event paste;
                    paste.type = input_event::kind::paste;
                    paste.text = read_clipboard();
                    post(paste);
                }
            }
        }
        XCloseDisplay(d);
    }

    std::function<void(const input_event&)> sink_;
    unsigned long target_;
    std::atomic<bool> stop_{false};
    bool trace_ = false;
    bool control_held_ = false;
    Display* d_ = nullptr;
    Window clip_ = 0;
    Atom clipboard_ = 0, utf8_ = 0, targets_ = 0, paste_ = 0;
    std::mutex text_mutex_;
    std::string owned_text_;
    std::thread thread_;
};


x_input::x_input(unsigned long window, std::function<void(const input_event&)> sink)
    : reader_(std::make_unique<reader>(window, std::move(sink))) {}

x_input::~x_input() = default;

void x_input::own_clipboard(const std::string& text) { reader_->own_clipboard(text); }

input_event x_input::sent_key(bool press, unsigned keycode, unsigned state) {
    return reader_->sent_key(press, keycode, state);
}

void prepare_x_threads() { XInitThreads(); }

}  // namespace practice
