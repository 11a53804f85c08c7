// What a game restart asks of the Windows backend: a window looked up by its whole title,
// hidden or not, a program started and waited for with its arguments quoted as a detached
// start quotes them, and the form the Steam client takes its link in.
#include "win32_fixture.hpp"

#include <filesystem>

namespace {

using namespace win32_test;
namespace fs = std::filesystem;

class RestartCalls : public win32_test_case {};

TEST_F(RestartCalls, FindWindowTakesTheWholeTitleWithLetterCaseIgnoredShownOrNot) {
    test_window longer(RECT{0, 0, 200, 150}, L"ArkAscended 2");
    test_window game(RECT{220, 0, 420, 150}, L"ArkAscended");
    ShowWindow(game.hwnd(), SW_HIDE);
    ASSERT_TRUE(eventually([&] { return !IsWindowVisible(game.hwnd()); }));
    EXPECT_EQ(platform::FindWindowW(nullptr, u"ArkAscended"), layer(game.hwnd()));
    EXPECT_EQ(platform::FindWindowW(nullptr, u"arkascended"), layer(game.hwnd()));
    EXPECT_EQ(platform::FindWindowW(nullptr, u"ArkAscended 2"), layer(longer.hwnd()));
    EXPECT_EQ(platform::FindWindowW(nullptr, u"ArkAscende"), 0u);
}

TEST_F(RestartCalls, AWaitedStartReturnsWhenTheChildHasEndedWithItsArgumentsIntact) {
    const fs::path out = folder / "late-args.txt";
    const std::vector<std::string> arguments{"steam://run/2399830", "two words", "C:\\Program Files (x86)\\Steam\\"};
    std::vector<std::string> call{"late-args", out.string()};
    call.insert(call.end(), arguments.begin(), arguments.end());
    const auto code = platform::start_and_wait(helper_program_utf8(), call);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 7);
    // Written 300 ms after the start: there when the call comes back.
    ASSERT_TRUE(fs::exists(out));
    EXPECT_EQ(read_file(out), "[steam://run/2399830]\n[two words]\n[C:\\Program Files (x86)\\Steam\\]\n");
}

TEST_F(RestartCalls, AProgramThatCannotStartIsReported) {
    EXPECT_FALSE(platform::start_and_wait((folder / "no-such-steam.exe").string(), {"steam://run/2399830"}).has_value());
}

TEST_F(RestartCalls, TheSteamClientIsItsOwnExecutableStartedAndWaitedFor) {
    EXPECT_EQ(platform::steam_client_form(),
              (platform::steam_client{"steam.exe", platform::steam_launch::waited_start}));
}

}  // namespace
