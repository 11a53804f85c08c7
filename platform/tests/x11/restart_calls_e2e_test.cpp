// What a game restart asks of the desktop, on a real X server: a window looked up by its
// whole title among the windows listed, a program started and waited for, and the form the
// Steam client takes its link in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "e2e_fixture.hpp"

namespace x11_test {
namespace {

namespace fs = std::filesystem;
using platform::HWND;

TEST_F(with_window_manager, FindWindowMatchesTheWholeTitleWithLetterCaseIgnored) {
    auto longer = session.open_window({.title = "ArkAscended 2", .x = 600});
    auto game = session.open_window({.title = "ArkAscended"});
    const HWND other = window_of(longer.pid());
    const HWND found = window_of(game.pid());
    ASSERT_NE(found, 0u);
    ASSERT_NE(other, 0u);
    EXPECT_EQ(platform::FindWindowW(nullptr, u"ArkAscended"), found);
    EXPECT_EQ(platform::FindWindowW(nullptr, u"arkascended"), found);
    EXPECT_EQ(platform::FindWindowW(nullptr, u"ArkAscended 2"), other);
    EXPECT_EQ(platform::FindWindowW(nullptr, u"ArkAscende"), 0u);
    game.process().stop();
    EXPECT_TRUE(eventually([&] { return platform::FindWindowW(nullptr, u"ArkAscended") == 0; }));
}

TEST_F(without_window_manager, AWindowThatIsNotShownIsFoundByItsTitle) {
    auto game = session.open_window({.title = "ArkAscended", .unmapped = true});
    const HWND found = window_of(game.pid());
    ASSERT_NE(found, 0u);
    EXPECT_FALSE(platform::IsWindowVisible(found));
    EXPECT_EQ(platform::FindWindowW(nullptr, u"ARKASCENDED"), found);
}

TEST_F(with_window_manager, AWaitedStartPassesItsArgumentsWholeAndSteamTakesLinksThroughTheDesktop) {
    const fs::path out = session.folder() / "arguments.txt";
    const auto code = platform::start_and_wait(
        "/bin/sh", {"-c", "sleep 0.3; printf '%s' \"$1\" > \"$2\"; exit 3", "sh", "an argument with  spaces", out.string()});
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 3);
    std::ifstream in(out);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "an argument with  spaces");  // there as soon as the call returns
    EXPECT_FALSE(platform::start_and_wait((session.folder() / "no-such-steam").string(), {"steam://run/2399830"}));
    EXPECT_EQ(platform::steam_client_form(), (platform::steam_client{"steam", platform::steam_launch::open_uri}));
}

}  // namespace
}  // namespace x11_test
