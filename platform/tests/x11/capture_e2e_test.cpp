// Capturing the real screen: exact pixels, both grab methods, two threads, bad rectangles.
#include <gtest/gtest.h>

#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <thread>

#include "e2e_fixture.hpp"
#include "test_image.hpp"
#include "x11/capture.hpp"
#include "x_monitors.hpp"
#include "x_probe.hpp"

namespace x11_test {
namespace {

using namespace platform;

// The first pixel that differs from the test picture, or "" when all match.
std::string mismatch(const image& shot, int width, int height) {
    if (shot.width != width || shot.height != height) return "size " + std::to_string(shot.width);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto want = test_pixel(x, y);
            const auto* p = shot.pixel(x, y);
            if (p[0] != want.b || p[1] != want.g || p[2] != want.r || p[3] != 255) {
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
            }
        }
    }
    return {};
}

class capture_test : public with_window_manager {
protected:
    void SetUp() override {
        with_window_manager::SetUp();
        game.emplace(session.open_window({.x = 200, .y = 150, .width = 320, .height = 200}));
        hwnd = window_of(game->pid());
        ASSERT_NE(hwnd, 0u);
        x_probe probe(session.display());
        probe.client_origin(static_cast<Window>(hwnd), left, top);
        // Drawn once mapped and placed.
        ASSERT_TRUE(eventually([&] { return mismatch(capture_region(left, top, 320, 200), 320, 200).empty(); }));
    }
    std::optional<test_window> game;
    HWND hwnd = 0;
    int left = 0, top = 0;
};

TEST_F(capture_test, CapturesTheWindowsPixelsExactlyWithEitherMethod) {
    for (const auto method : {x11::capture_method::shared_memory, x11::capture_method::get_image}) {
        x11::capturer grabber(session.display(), method);
        EXPECT_EQ(mismatch(grabber.grab(left, top, 320, 200), 320, 200), "");
        EXPECT_EQ(grabber.method_used(), method);
        // A region inside it starts at its own corner.
        const image part = grabber.grab(left + 100, top + 50, 30, 10);
        ASSERT_EQ(part.width, 30);
        ASSERT_EQ(part.height, 10);
        const auto want = test_pixel(100, 50);
        EXPECT_EQ(part.pixel(0, 0)[2], want.r);
        EXPECT_EQ(part.pixel(0, 0)[1], want.g);
        EXPECT_EQ(part.pixel(0, 0)[0], want.b);
    }
    const image full = capture_region(0, 0, 2560, 1440);
    ASSERT_EQ(full.bgra.size(), 2560u * 1440u * 4u);
    bool opaque = true;
    for (std::size_t i = 3; i < full.bgra.size(); i += 4) opaque = opaque && full.bgra[i] == 255;
    EXPECT_TRUE(opaque);
}

TEST_F(capture_test, TwoThreadsCaptureAtOnce) {
    std::string errors[2];
    std::thread workers[2];
    for (int t = 0; t < 2; ++t) {
        workers[t] = std::thread([&, t] {
            for (int i = 0; i < 25 && errors[t].empty(); ++i) {
                errors[t] = mismatch(capture_region(left, top, 320, 200), 320, 200);
            }
        });
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");
}

TEST_F(capture_test, ThePixelBufferIsAllocatedOnceOverManyCapturesOfOneSize) {
    for (const auto method : {x11::capture_method::shared_memory, x11::capture_method::get_image}) {
        x11::capturer grabber(session.display(), method);
        for (int i = 0; i < 50; ++i) EXPECT_EQ(mismatch(grabber.grab(left, top, 320, 200), 320, 200), "") << i;
        EXPECT_EQ(grabber.buffers_made(), 1u);

        // A buffer still held is never lent again: the next grab gets one of its own.
        const image held = grabber.grab(left, top, 320, 200);
        const image next = grabber.grab(left, top, 320, 200);
        EXPECT_NE(held.bgra.data(), next.bgra.data());
        EXPECT_EQ(grabber.buffers_made(), 2u);
        EXPECT_EQ(mismatch(held, 320, 200), "");

        // An image moved into another place or outliving its capturer keeps its pixels.
        image moved = std::move(const_cast<image&>(next));
        EXPECT_EQ(mismatch(moved, 320, 200), "");
        image copied = held;
        EXPECT_NE(copied.bgra.data(), held.bgra.data());
    }
    x11::capturer grabber(session.display());
    image survivor = grabber.grab(left, top, 320, 200);
    { x11::capturer gone(session.display()); survivor = gone.grab(left, top, 320, 200); }
    EXPECT_EQ(mismatch(survivor, 320, 200), "");
}

TEST_F(capture_test, ARectangleOffTheScreenIsAnError) {
    const struct {
        int left, top, width, height;
    } outside[] = {{2500, 0, 100, 10}, {0, 1400, 10, 41}, {-1, 0, 10, 10}, {0, -5, 10, 10}, {3000, 3000, 1, 1}};
    for (const auto& r : outside) {
        EXPECT_THROW(capture_region(r.left, r.top, r.width, r.height), capture_error) << r.left << "," << r.top;
    }
    EXPECT_THROW(capture_region(0, 0, 0, 10), capture_error);
    // The backend still works afterwards.
    EXPECT_EQ(mismatch(capture_region(left, top, 320, 200), 320, 200), "");
    EXPECT_NO_THROW(capture_region(2559, 1439, 1, 1));
}

TEST_F(capture_test, ALostServerIsAnErrorNotAnExit) {
    // Every connection is open before the server goes (a display number set free may be
    // taken by another test's server at once).
    EXPECT_FALSE(get_clipboard_text().has_value());
    session.kill_server();
    EXPECT_THROW(capture_region(left, top, 320, 200), capture_error);
    EXPECT_EQ(first_game_window(), 0u);
    RECT rect{};
    EXPECT_FALSE(GetWindowRect(hwnd, &rect));
    EXPECT_FALSE(PostMessageW(hwnd, WM_CHAR, 'a', 0));
    EXPECT_FALSE(set_clipboard_text("gone"));
}

TEST_F(without_window_manager, CapturesAWindowWithoutAManager) {
    auto game = session.open_window({.x = 200, .y = 150, .width = 320, .height = 200});
    EXPECT_TRUE(eventually([&] { return mismatch(capture_region(200, 150, 320, 200), 320, 200).empty(); }));
}

TEST_F(with_window_manager, MonitorsAreThePrimaryFirstAndTheirUnion) {
    const auto all = monitors();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], (monitor{0, 0, 2560, 1440}));
    EXPECT_EQ(monitor_at(0), (monitor{0, 0, 2560, 1440}));
    EXPECT_EQ(monitor_at(1), (monitor{0, 0, 2560, 1440}));
    EXPECT_FALSE(monitor_at(2).has_value());
}

// Two monitors side by side, the primary on the right: as on Windows, desktop (0, 0) is the
// primary's corner, and the left one lies at negative x.
TEST_F(without_window_manager, DesktopCoordinatesStartAtThePrimaryMonitor) {
    x_probe probe(session.display());
    Display* d = probe.display();
    add_monitor(d, "LEFT", 0, false, false);
    add_monitor(d, "RIGHT", 1280, true, false);
    XSync(d, False);
    ASSERT_TRUE(eventually([] { return monitors().size() >= 2 && monitors()[0].left == 0 && monitors()[0].width == 1280; }))
        << monitors().size();
    const auto all = monitors();
    EXPECT_EQ(all[0], (monitor{0, 0, 1280, 1440}));
    EXPECT_NE(std::find(all.begin(), all.end(), monitor{-1280, 0, 1280, 1440}), all.end());

    auto game = session.open_window({.x = 1280 + 200, .y = 150, .width = 320, .height = 200});
    const HWND hwnd = window_of(game.pid());
    ASSERT_NE(hwnd, 0u);
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(hwnd, &rect));
    EXPECT_EQ(rect, (RECT{200, 150, 520, 350}));
    EXPECT_TRUE(eventually([&] { return mismatch(capture_region(200, 150, 320, 200), 320, 200).empty(); }));
    EXPECT_THROW(capture_region(1280 - 10, 0, 20, 20), capture_error);  // right of the screen's edge
    EXPECT_NO_THROW(capture_region(-1280, 0, 10, 10));

    // move_mouse(640, 720) lands in the middle of the primary monitor.
    mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, 32767, 32767, 0, 0);
    int x = 0, y = 0;
    EXPECT_TRUE(eventually([&] { probe.pointer(x, y); return x == 1280 + 640 && y == 720; })) << x << "," << y;

    // A capturer that cached the old origin reads it again once the server reports the change.
    x11::capturer grabber(session.display());
    EXPECT_EQ(mismatch(grabber.grab(200, 150, 320, 200), 320, 200), "");
    XRRMonitorInfo* listed = nullptr;
    int count = 0;
    listed = XRRGetMonitors(d, DefaultRootWindow(d), False, &count);
    for (int i = 0; listed != nullptr && i < count; ++i) XRRDeleteMonitor(d, DefaultRootWindow(d), listed[i].name);
    if (listed) XRRFreeMonitors(listed);
    add_monitor(d, "WIDE", 0, true, false);
    XSync(d, False);
    EXPECT_TRUE(eventually([&] { return mismatch(grabber.grab(1280 + 200, 150, 320, 200), 320, 200).empty(); }));

}

}  // namespace
}  // namespace x11_test
