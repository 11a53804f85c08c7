// One connection's own record of what the server said: an extension's error counts on it as a
// core one does, and a connection that closes leaves alone a record another connection, opened
// at the same address since, has put there.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include "e2e_fixture.hpp"
#include "x11/connection.hpp"

namespace x11_test {
namespace {

using platform::x11::connection;
using platform::x11::connection_errors;
namespace connection_testing = platform::x11::connection_testing;

TEST_F(without_window_manager, AnExtensionsErrorCountsOnItsConnection) {
    connection c(session.display());
    Display* d = c.display();
    int major = 0, first_event = 0, first_error = 0;
    ASSERT_TRUE(XQueryExtension(d, "MIT-SHM", &major, &first_event, &first_error));
    ASSERT_GE(first_error, 128) << "an extension's error codes follow the core ones";
    platform::x11::error_trap trap(c);
    XShmSegmentInfo never_attached{};
    never_attached.shmseg = XAllocID(d);
    XShmDetach(d, &never_attached);
    EXPECT_FALSE(trap.ok());
    EXPECT_EQ(c.last_error_code(), first_error + BadShmSeg);
}

TEST_F(without_window_manager, AClosingConnectionLeavesTheRecordOfOneOpenedAtItsAddress) {
    connection_errors newer;
    Display* address = nullptr;
    {
        connection closing(session.display());
        address = closing.display();
        ASSERT_NE(connection_testing::errors_of(address), nullptr);
        connection_testing::give_address(address, &newer);
    }
    EXPECT_EQ(connection_testing::errors_of(address), &newer);
    connection_testing::give_address(address, nullptr);
}

}  // namespace
}  // namespace x11_test
