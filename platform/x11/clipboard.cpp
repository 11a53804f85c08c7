#include "x11/clipboard.hpp"

#include <X11/Xatom.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <vector>

#include "platform/utf.hpp"

namespace platform::x11 {
namespace {

constexpr auto request_limit = std::chrono::milliseconds(1000);

std::string latin1_of(const std::string& utf8) {
    std::string out;
    for (char32_t cp : utf8_to_code_points(utf8)) out += cp <= 0xFF ? static_cast<char>(cp) : '?';
    return out;
}

std::string utf8_of_latin1(const std::string& latin1) {
    std::u32string cps;
    for (unsigned char ch : latin1) cps += static_cast<char32_t>(ch);
    return code_points_to_utf8(cps);
}

}  // namespace

clipboard_owner::clipboard_owner(const std::string& display_name) : conn_(display_name) {
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    window_ = XCreateWindow(conn_.display(), conn_.root(), -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                            CWEventMask, &attributes);
    XStoreName(conn_.display(), window_, "quorvel clipboard");
    XSync(conn_.display(), False);
    wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] { serve(); });
}

clipboard_owner::~clipboard_owner() {
    stop_ = true;
    wake();
    if (thread_.joinable()) thread_.join();
    if (wake_fd_ >= 0) ::close(wake_fd_);
    if (conn_.alive()) XDestroyWindow(conn_.display(), window_);
}

void clipboard_owner::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wake_fd_, &one, sizeof one);
}

void clipboard_owner::serve() {
    while (!stop_) {
        {
            std::lock_guard lock(mutex_);
            if (!conn_.alive()) return;
            while (XPending(conn_.display()) > 0) {
                XEvent e;
                XNextEvent(conn_.display(), &e);
                handle(e);
            }
        }
        pollfd fds[2] = {{ConnectionNumber(conn_.display()), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
        ::poll(fds, 2, -1);
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] auto n = ::read(wake_fd_, &count, sizeof count);
        }
    }
}

void clipboard_owner::handle(const XEvent& e) {
    if (e.type == SelectionRequest) {
        answer(e.xselectionrequest);
    } else if (e.type == SelectionClear && e.xselectionclear.selection == conn_.atom().clipboard) {
        owned_ = false;  // someone else set the clipboard
        text_.clear();
    }
}

void clipboard_owner::answer(const XSelectionRequestEvent& request) {
    const auto& a = conn_.atom();
    Display* d = conn_.display();
    // Old clients name no property: the target's name is used then.
    Atom property = request.property == None ? request.target : request.property;
    const bool ours = owned_ && request.selection == a.clipboard &&
                      (request.time == CurrentTime || owned_since_ == CurrentTime || request.time >= owned_since_);
    if (!ours) {
        property = None;
    } else if (request.target == a.targets) {
        const Atom targets[] = {a.targets, a.timestamp, a.utf8_string, a.text_plain_utf8, a.text, XA_STRING};
        XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(targets), static_cast<int>(std::size(targets)));
    } else if (request.target == a.timestamp) {
        const long stamp = static_cast<long>(owned_since_);
        XChangeProperty(d, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&stamp), 1);
    } else if (request.target == a.utf8_string || request.target == a.text_plain_utf8 || request.target == a.text) {
        const Atom type = request.target == a.text ? a.utf8_string : request.target;
        XChangeProperty(d, request.requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text_.data()), static_cast<int>(text_.size()));
    } else if (request.target == XA_STRING) {
        const std::string latin1 = latin1_of(text_);
        XChangeProperty(d, request.requestor, property, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
    } else {
        property = None;  // MULTIPLE and the rest are refused
    }
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = d;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = property;
    reply.xselection.time = request.time;
    // A requestor that vanished meanwhile raises BadWindow; the connection records it.
    XSendEvent(d, request.requestor, False, NoEventMask, &reply);
    XFlush(d);
}

bool clipboard_owner::wait_for(const std::function<bool(const XEvent&)>& match, XEvent& found,
                               std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    Display* d = conn_.display();
    XFlush(d);
    while (conn_.alive()) {
        while (XPending(d) > 0) {
            XNextEvent(d, &found);
            if (match(found)) return true;
            handle(found);  // keep serving while we wait
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fd{ConnectionNumber(d), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left.count()));
    }
    return false;
}

bool clipboard_owner::set(const std::string& utf8) {
    const long max_bytes = XExtendedMaxRequestSize(conn_.display()) > 0 ? XExtendedMaxRequestSize(conn_.display()) * 4
                                                                       : XMaxRequestSize(conn_.display()) * 4;
    if (static_cast<long>(utf8.size()) > max_bytes - 1024) return false;
    bool done = false;
    {
        std::lock_guard lock(mutex_);
        if (!conn_.alive()) return false;
        Display* d = conn_.display();
        const Time now = server_time();
        text_ = utf8;
        owned_ = true;
        owned_since_ = now;
        XSetSelectionOwner(d, conn_.atom().clipboard, window_, now);
        done = XGetSelectionOwner(d, conn_.atom().clipboard) == window_;
        if (!done) {
            owned_ = false;
            text_.clear();
        }
    }
    wake();
    return done;
}

Time clipboard_owner::server_time() {
    // The server's time of the change, from an empty append to our own window.
    XChangeProperty(conn_.display(), window_, conn_.atom().selection_property, XA_STRING, 8, PropModeAppend, nullptr,
                    0);
    XEvent stamp{};
    const bool got_time = wait_for(
        [this](const XEvent& e) { return e.type == PropertyNotify && e.xproperty.window == window_; }, stamp,
        request_limit);
    return got_time ? stamp.xproperty.time : CurrentTime;
}

bool clipboard_owner::empty() {
    bool done = false;
    {
        std::lock_guard lock(mutex_);
        if (!conn_.alive()) return false;
        Display* d = conn_.display();
        XSetSelectionOwner(d, conn_.atom().clipboard, None, server_time());
        owned_ = false;
        text_.clear();
        done = XGetSelectionOwner(d, conn_.atom().clipboard) == None;
    }
    wake();
    return done;
}

std::optional<std::string> clipboard_owner::read_converted(Atom type) {
    Display* d = conn_.display();
    const auto& a = conn_.atom();
    XConvertSelection(d, a.clipboard, type, a.selection_property, window_, CurrentTime);
    XEvent notify{};
    if (!wait_for([this](const XEvent& e) { return e.type == SelectionNotify && e.xselection.requestor == window_; },
                  notify, request_limit)) {
        return std::nullopt;
    }
    if (notify.xselection.property == None) return std::nullopt;

    auto take = [&](std::string& into, Atom& got_type) {
        Atom actual = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const int status = XGetWindowProperty(d, window_, a.selection_property, 0, 1 << 26, True, AnyPropertyType,
                                              &actual, &format, &items, &after, &data);
        if (status == Success && data != nullptr && format == 8) into.append(reinterpret_cast<char*>(data), items);
        if (data) XFree(data);
        got_type = actual;
        return status == Success ? static_cast<long>(items) : -1L;
    };
    std::string text;
    Atom got = None;
    if (take(text, got) < 0) return std::nullopt;
    if (got == a.incr) {
        // The owner sends it in pieces, each announced by a new value of the property.
        text.clear();
        for (;;) {
            XEvent piece{};
            if (!wait_for(
                    [this](const XEvent& e) {
                        return e.type == PropertyNotify && e.xproperty.window == window_ &&
                               e.xproperty.atom == conn_.atom().selection_property && e.xproperty.state == PropertyNewValue;
                    },
                    piece, request_limit)) {
                return std::nullopt;
            }
            const long n = take(text, got);
            if (n < 0) return std::nullopt;
            if (n == 0) break;
        }
    } else if (got != type) {
        return std::nullopt;
    }
    return type == XA_STRING ? utf8_of_latin1(text) : text;
}

std::optional<std::string> clipboard_owner::get() {
    const auto read = [this]() -> std::optional<std::string> {
        std::lock_guard lock(mutex_);
        if (!conn_.alive()) return std::nullopt;
        const Window owner = XGetSelectionOwner(conn_.display(), conn_.atom().clipboard);
        if (owner == None) return std::nullopt;
        if (owner == window_ && owned_) return text_;
        if (auto utf8 = read_converted(conn_.atom().utf8_string)) return utf8;
        return read_converted(XA_STRING);
    };
    auto out = read();
    wake();  // events read meanwhile wait in the queue for the serving thread
    return out;
}

}  // namespace platform::x11
