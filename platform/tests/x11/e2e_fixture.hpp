#pragma once
// A fresh X desktop per test with the X11 backend installed on it.
#include <gtest/gtest.h>

#include <memory>

#include "native/posix_backend.hpp"
#include "platform/platform.hpp"
#include "x11/x11_backend.hpp"
#include "x_session.hpp"

namespace x11_test {

class desktop_test : public ::testing::Test {
protected:
    explicit desktop_test(bool window_manager) : session(window_manager) {}
    void SetUp() override { platform::install(std::make_unique<platform::x11::x11_backend>(session.display())); }
    // The backend goes before its server does; the next test gets nothing of this one.
    void TearDown() override { platform::install(std::make_unique<platform::native::posix_backend>()); }

    // The top-level window the program made, once the desktop lists it.
    platform::HWND window_of(pid_t pid) {
        platform::HWND found = 0;
        eventually([&] {
            platform::EnumWindows(
                [&](platform::HWND h, platform::LPARAM) {
                    platform::DWORD owner = 0;
                    platform::GetWindowThreadProcessId(h, &owner);
                    if (owner == static_cast<platform::DWORD>(pid)) found = h;
                    return found == 0 ? platform::TRUE_ : platform::FALSE_;
                },
                0);
            return found != 0;
        });
        return found;
    }

    // A manager takes a new window in on its own time and ends by focusing (and raising) it. A
    // test that moves focus or stacking waits for that, or the late focus undoes its steps.
    platform::HWND taken_in(pid_t pid) {
        const platform::HWND found = window_of(pid);
        const bool focused = eventually([&] { return platform::GetForegroundWindow() == found; }, 10s);
        return found != 0 && focused ? found : 0;
    }

    x_session session;
};

class with_window_manager : public desktop_test {
protected:
    with_window_manager() : desktop_test(true) {}
};

class without_window_manager : public desktop_test {
protected:
    without_window_manager() : desktop_test(false) {}
};

// The game lookup as the engine makes it: the first visible window, in enumeration order,
// whose lower-cased title starts with the game's name.
platform::HWND first_game_window();

}  // namespace x11_test
