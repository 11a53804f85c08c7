// Which backend a program gets: the X11 one where DISPLAY reaches a server, else none.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "e2e_fixture.hpp"

namespace x11_test {
namespace {

// Changes DISPLAY for one scope, a null value removing it, and puts the former state back at the
// end, so no later test inherits the change.
class display_variable {
public:
    explicit display_variable(const char* value) {
        // Copied before the change, since setenv may invalidate the text getenv points to.
        if (const char* old = std::getenv("DISPLAY")) saved_ = old;
        if (value) {
            ::setenv("DISPLAY", value, 1);
        } else {
            ::unsetenv("DISPLAY");
        }
    }
    ~display_variable() {
        if (saved_) {
            ::setenv("DISPLAY", saved_->c_str(), 1);
        } else {
            ::unsetenv("DISPLAY");
        }
    }

private:
    // Empty when DISPLAY was not set at all, which the destructor restores by removing it; a
    // variable set to "" is kept as an empty string.
    std::optional<std::string> saved_;
};

TEST_F(without_window_manager, TheDefaultIsTheDesktopWhereDisplayReachesOne) {
    {
        display_variable reachable(session.display().c_str());
        EXPECT_NE(dynamic_cast<platform::x11::x11_backend*>(platform::make_default_backend().get()), nullptr);
        EXPECT_NE(dynamic_cast<platform::x11::x11_backend*>(platform::make_desktop_backend().get()), nullptr);
    }
    // Null removes the variable and "" sets it empty, with one message for both. The last row
    // names a display no server answers on, so the message must contain it.
    const struct {
        const char* display;
        const char* says;
    } unreachable[] = {{nullptr, "DISPLAY is not set"}, {"", "DISPLAY is not set"}, {":65000", ":65000"}};
    for (const auto& u : unreachable) {
        display_variable none(u.display);
        auto fallback = platform::make_default_backend();
        EXPECT_NE(dynamic_cast<platform::native::posix_backend*>(fallback.get()), nullptr);
        EXPECT_EQ(dynamic_cast<platform::x11::x11_backend*>(fallback.get()), nullptr);
        try {
            platform::make_desktop_backend();
            ADD_FAILURE() << "a desktop without a server";
        } catch (const platform::desktop_unreachable& e) {
            EXPECT_NE(std::string(e.what()).find(u.says), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace x11_test
