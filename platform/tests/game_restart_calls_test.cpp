// The calls a game restart makes of the layer, on the fake desktop: a window looked up by its
// whole title, a program started and waited for, and the form the Steam client takes its
// link in.
#include <gtest/gtest.h>

#include <string>

#include "platform/fake.hpp"
#include "platform/platform.hpp"
#include "platform/utf.hpp"

namespace {

using platform::fake::event_kind;

struct title_case {
    const char16_t* looked_for;
    const char16_t* title;
    bool same;
};

TEST(WindowTitles, WholeTitlesAreComparedWithLetterCaseIgnored) {
    const title_case cases[] = {
        {u"ArkAscended", u"ArkAscended", true},
        {u"arkascended", u"ArkAscended", true},
        {u"ARKASCENDED", u"ArkAscended", true},
        {u"ArkAscended", u"ArkAscended 2", false},
        {u"ArkAscended", u"ArkAscende", false},
        {u"ArkAscended", u" ArkAscended", false},
        {u"", u"", true},
        {u"\u00e9t\u00e9 \u0434\u043e\u043c", u"\u00c9T\u00c9 \u0414\u041e\u041c", true},  // Latin-1 and Cyrillic
        {u"\u00e9", u"e", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::same_window_title(c.looked_for, c.title), c.same)
            << platform::utf16_to_utf8(c.looked_for) << " / " << platform::utf16_to_utf8(c.title);
    }
}

TEST(FakeDesktop, FindWindowTakesTheFirstWholeTitleVisibleOrNot) {
    auto& desk = platform::fake::install();
    const platform::HWND second = desk.add_window({.title = "ArkAscended 2"});
    const platform::HWND hidden = desk.add_window({.title = "ArkAscended", .visible = false});
    desk.add_window({.title = "ARK: Survival Ascended"});
    EXPECT_EQ(platform::FindWindowW(nullptr, u"ArkAscended"), hidden);
    EXPECT_EQ(platform::FindWindowW(nullptr, u"arkascended"), hidden);
    EXPECT_EQ(platform::FindWindowW(nullptr, u"ArkAscended 2"), second);
    EXPECT_EQ(platform::FindWindowW(nullptr, u"Ark"), 0u);
    EXPECT_EQ(platform::FindWindowW(u"UnrealWindow", u"ArkAscended"), 0u);  // classes are not matched
    EXPECT_EQ(platform::FindWindowW(nullptr, nullptr), 0u);

    // Of two with the title, the one nearer the top.
    const platform::HWND newer = desk.add_window({.title = "arkAscended"});
    EXPECT_EQ(platform::FindWindowW(nullptr, u"ArkAscended"), newer);
    desk.close_window(newer);
    desk.close_window(hidden);
    EXPECT_EQ(platform::FindWindowW(nullptr, u"ArkAscended"), 0u);
}

TEST(FakeDesktop, AWaitedStartRunsOnTheVirtualClockOrFailsAsScripted) {
    auto& desk = platform::fake::install();
    const double start = desk.now();
    // What the program does while it runs happens before the call returns.
    bool seen_during_run = false;
    desk.at(start + 2, [&](platform::fake::desktop&) { seen_during_run = true; });
    EXPECT_EQ(platform::start_and_wait("C:\\Steam\\steam.exe", {"steam://run/2399830"}), 0);  // 0 s by default
    EXPECT_EQ(desk.now(), start);

    desk.set_waited_start(3, 7);
    EXPECT_EQ(platform::start_and_wait("C:\\Steam\\steam.exe", {"steam://run/2399830"}), 7);
    EXPECT_DOUBLE_EQ(desk.now(), start + 3);
    EXPECT_TRUE(seen_during_run);
    const auto starts = desk.events_of(event_kind::start_and_wait);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].text, "C:\\Steam\\steam.exe");
    EXPECT_EQ(starts[1].arguments, std::vector<std::string>{"steam://run/2399830"});
    EXPECT_DOUBLE_EQ(starts[1].seconds, 3);
    EXPECT_DOUBLE_EQ(starts[1].at, start);  // recorded when it started
    EXPECT_TRUE(desk.events_of(event_kind::start_process).empty());
    EXPECT_TRUE(desk.events_of(event_kind::sleep).empty());

    desk.set_waited_start_fails(true);
    EXPECT_FALSE(platform::start_and_wait("C:\\Steam\\steam.exe", {}).has_value());
    EXPECT_DOUBLE_EQ(desk.now(), start + 3);
    EXPECT_EQ(desk.events_of(event_kind::start_and_wait).back().flags, 1u);
}

TEST(FakeDesktop, TheSteamClientFormAndTheLinkHandOverAreScripted) {
    auto& desk = platform::fake::install();
    EXPECT_EQ(platform::steam_client_form(),
              (platform::steam_client{"steam.exe", platform::steam_launch::waited_start}));
    desk.set_steam_client({"steam", platform::steam_launch::open_uri});
    EXPECT_EQ(platform::steam_client_form(), (platform::steam_client{"steam", platform::steam_launch::open_uri}));

    desk.set_open_uri_fails(true);
    EXPECT_FALSE(platform::open_uri("steam://run/2399830"));
    EXPECT_TRUE(desk.launched_uris().empty());
    ASSERT_EQ(desk.events_of(event_kind::open_uri).size(), 1u);
    EXPECT_EQ(desk.events_of(event_kind::open_uri)[0].flags, 1u);
    desk.set_open_uri_fails(false);
    EXPECT_TRUE(platform::open_uri("steam://run/2399830"));
    EXPECT_EQ(desk.launched_uris(), std::vector<std::string>{"steam://run/2399830"});
}

}  // namespace
