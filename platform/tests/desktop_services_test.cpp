/*
 * Checks how the fake desktop answers the platform layer's monitor, window, job and brightness
 * calls. Each test installs a fresh desktop, prepares it through the returned reference, calls the
 * free functions of platform, and reads the outcome from return values, the desktop's getters or
 * the recorded events. The installed desktop is shared by the whole process, so the free functions
 * act on whichever one was installed last.
 */
#include <gtest/gtest.h>

#include "platform/fake.hpp"
#include "platform/platform.hpp"

namespace {

using platform::RECT;

TEST(MonitorInfo, PicksTheMonitorHoldingMostOfTheRectangleAndReportsItsWorkArea) {
    auto& desk = platform::fake::install();
    // Monitors are given as left, top, width, height, while a RECT holds left, top, right, bottom:
    // the second one here comes back as RECT{-1280, 0, 0, 1024}.
    desk.set_monitors({{0, 0, 1920, 1080}, {-1280, 0, 1280, 1024}});
    // Work areas are matched to monitors by position, so the single entry belongs to the first
    // monitor.
    desk.set_work_areas({RECT{0, 0, 1920, 1040}});

    // Of its 1100 columns, 1000 lie on the second monitor and 100 on the first, so the second
    // wins. Handles count from 1 in the order the monitors were set.
    const RECT mostly_left{-1000, 100, 100, 600};
    const auto left = platform::MonitorFromRect(&mostly_left, platform::MONITOR_DEFAULTTONULL);
    ASSERT_EQ(left, 2u);
    platform::MONITORINFO info;
    ASSERT_TRUE(platform::GetMonitorInfoW(left, &info));
    EXPECT_EQ(info.rcWork, (RECT{-1280, 0, 0, 1024}));  // no work area given: the whole monitor
    EXPECT_EQ(info.dwFlags, 0u);

    const RECT inside{10, 10, 50, 50};
    const auto primary = platform::MonitorFromRect(&inside, platform::MONITOR_DEFAULTTONULL);
    ASSERT_TRUE(platform::GetMonitorInfoW(primary, &info));
    EXPECT_EQ(info.rcWork, (RECT{0, 0, 1920, 1040}));
    EXPECT_EQ(info.rcMonitor, (RECT{0, 0, 1920, 1080}));
    EXPECT_EQ(info.dwFlags, platform::MONITORINFOF_PRIMARY);
}

TEST(MonitorInfo, ARectangleOffEveryMonitorFollowsTheFlag) {
    auto& desk = platform::fake::install();
    desk.set_monitors({{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}});
    // The rectangle starts 1160 pixels past the second monitor's right edge (5000 - 3840) and 3080
    // past the first one's, so the nearest is handle 2.
    const RECT far_right{5000, 10, 5100, 50};
    EXPECT_EQ(platform::MonitorFromRect(&far_right, platform::MONITOR_DEFAULTTONULL), 0u);
    EXPECT_EQ(platform::MonitorFromRect(&far_right, platform::MONITOR_DEFAULTTOPRIMARY), 1u);
    EXPECT_EQ(platform::MonitorFromRect(&far_right, platform::MONITOR_DEFAULTTONEAREST), 2u);

    platform::MONITORINFO info;
    EXPECT_FALSE(platform::GetMonitorInfoW(3, &info));
    info.cbSize = 12;
    EXPECT_FALSE(platform::GetMonitorInfoW(1, &info));  // the record's size must be set
    // With no monitors left, even the nearest-monitor flag has nothing to choose and gives 0.
    desk.set_monitors({});
    EXPECT_EQ(platform::MonitorFromRect(&far_right, platform::MONITOR_DEFAULTTONEAREST), 0u);
}

TEST(WindowStyle, CaptionAttributesAndFrameRefreshAreRecorded) {
    auto& desk = platform::fake::install();
    // This handle was not added with add_window; the fake still gives it back as its own root.
    const platform::HWND hwnd = platform::GetAncestor(0x5000, platform::GA_ROOT);
    EXPECT_EQ(hwnd, 0x5000u);
    const platform::DWORD colour = 0x0C0A0A;
    // The event keeps the attribute number in data and the value behind the pointer in flags,
    // which is how the checks below find 35 and the colour.
    EXPECT_EQ(platform::DwmSetWindowAttribute(hwnd, 35, &colour, sizeof colour), platform::S_OK);
    EXPECT_TRUE(platform::SetWindowPos(hwnd, 0, 0, 0, 0, 0, 0x37));
    const auto attrs = desk.events_of(platform::fake::event_kind::dwm_attribute);
    ASSERT_EQ(attrs.size(), 1u);
    EXPECT_EQ(attrs[0].data, 35u);
    EXPECT_EQ(attrs[0].flags, 0x0C0A0Au);
    EXPECT_EQ(desk.events_of(platform::fake::event_kind::set_window_pos).at(0).flags, 0x37u);

    desk.set_dwm_unsupported(true);
    EXPECT_EQ(platform::DwmSetWindowAttribute(hwnd, 35, &colour, sizeof colour), platform::E_NOTIMPL);
}

TEST(Job, MembersEndWithTheGroup) {
    auto& desk = platform::fake::install();
    const auto job = platform::CreateJobObjectW();
    ASSERT_NE(job, 0u);
    platform::JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = platform::JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    EXPECT_TRUE(platform::SetInformationJobObject(job, platform::JobObjectExtendedLimitInformation, &limits, sizeof limits));
    EXPECT_EQ(desk.job_limit_flags(job), platform::JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE);
    EXPECT_FALSE(platform::SetInformationJobObject(job, 2, &limits, sizeof limits));  // another record

    // The process has to be listed before it can join the job: 77 is accepted, while 78 is
    // refused.
    desk.add_process({77, "quorvel", "/bot/engine/quorvel"});
    EXPECT_TRUE(platform::job_member_setup(job));
    EXPECT_TRUE(platform::AssignProcessToJobObject(job, 77));
    EXPECT_FALSE(platform::AssignProcessToJobObject(job, 78));  // no such process
    EXPECT_FALSE(platform::AssignProcessToJobObject(0, 77));
    // Ending the job removes its member 77 from the process list, and the exit code given here is
    // kept in the event's flags.
    EXPECT_TRUE(platform::TerminateJobObject(job, 1));
    EXPECT_TRUE(platform::find_processes_by_name("quorvel").empty());
    EXPECT_EQ(desk.events_of(platform::fake::event_kind::job_terminate).at(0).flags, 1u);

    desk.set_job_create_fails(true);
    EXPECT_EQ(platform::CreateJobObjectW(), 0u);
}

TEST(Brightness, FakeMonitorsAnswerReadsAndWrites) {
    auto& desk = platform::fake::install();
    // The second and third values are the current and highest brightness. The fourth is what
    // differs in kind between the two monitors: with false, reading b fails.
    const auto a = desk.add_physical_monitor({0, 40, 100, true, true});
    const auto b = desk.add_physical_monitor({0, 0, 100, false, true});
    const auto handles = platform::enum_physical_monitor_handles();
    ASSERT_EQ(handles, (std::vector<platform::HANDLE>{a, b}));
    // Starting at 9 makes sure that the 40 seen below was written by the call.
    platform::DWORD lo = 9, cur = 9, hi = 9;
    ASSERT_TRUE(platform::GetMonitorBrightness(a, &lo, &cur, &hi));
    EXPECT_EQ(cur, 40u);
    EXPECT_FALSE(platform::GetMonitorBrightness(b, &lo, &cur, &hi));
    // A null output pointer makes the read fail even on a monitor that answers.
    EXPECT_FALSE(platform::GetMonitorBrightness(a, nullptr, &cur, &hi));
    EXPECT_TRUE(platform::SetMonitorBrightness(a, 50));
    EXPECT_EQ(desk.physical_monitor(a).spec.current, 50u);
    EXPECT_TRUE(platform::DestroyPhysicalMonitor(a));
    EXPECT_EQ(desk.physical_monitor(a).released, 1);

    // A missing monitor configuration is thrown as an error, so a caller can tell it from a
    // desktop that merely has no monitors.
    desk.set_monitor_configuration_missing(true);
    EXPECT_THROW(platform::enum_physical_monitor_handles(), platform::monitor_configuration_error);
}

}  // namespace

namespace {

using platform::fake::event_kind;

TEST(WindowShow, ShowCommandsChangeVisibilityMinimisedStateAndFocus) {
    auto& desk = platform::fake::install();
    const auto game = desk.add_window({.title = "ARK: Survival Ascended"});
    const auto other = desk.add_window({.title = "other"});
    platform::SetForegroundWindow(other);

    // Each row starts from the state the row above left, so the order matters. ShowWindow returns
    // whether the window was visible before, not whether the command worked: SW_SHOWNA follows
    // SW_HIDE and so expects false. Hiding keeps the minimised state, and SW_SHOWNA brings the
    // window back still minimised and without focus.
    const struct {
        int command;
        bool was_visible, visible, minimised;
        platform::HWND foreground;
    } steps[] = {
        {platform::SW_SHOWMINNOACTIVE, true, true, true, other},  // the active window stays active
        {platform::SW_RESTORE, true, true, false, game},
        {platform::SW_MINIMIZE, true, true, true, 0},
        {platform::SW_HIDE, true, false, true, 0},
        {platform::SW_SHOWNA, false, true, true, 0},
        {platform::SW_SHOWNORMAL, true, true, false, game},
        {3, true, true, false, game},  // a command the desktop does not know changes nothing
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.command);
        EXPECT_EQ(platform::ShowWindow(game, s.command), s.was_visible ? platform::TRUE_ : platform::FALSE_);
        EXPECT_EQ(platform::IsWindowVisible(game) != 0, s.visible);
        EXPECT_EQ(desk.window_minimised(game), s.minimised);
        EXPECT_EQ(platform::GetForegroundWindow(), s.foreground);
    }
    const auto shows = desk.events_of(event_kind::show_window);
    // The unknown command 3 is recorded as well, so there is one event for each row.
    ASSERT_EQ(shows.size(), std::size(steps));
    EXPECT_EQ(shows[1].hwnd, game);
    EXPECT_EQ(shows[1].flags, 9u);
    EXPECT_FALSE(platform::ShowWindow(0, platform::SW_RESTORE));
}

TEST(WindowShow, ToolkitHandlesTheDesktopDoesNotListKeepTheirOwnState) {
    auto& desk = platform::fake::install();
    const platform::HWND toolkit = 0x5a0001;
    // The first call returns false because the handle was not shown before, though the call does
    // show it; the next call then returns true.
    EXPECT_FALSE(platform::ShowWindow(toolkit, platform::SW_SHOW));
    EXPECT_TRUE(desk.window_shown(toolkit));
    EXPECT_TRUE(platform::ShowWindow(toolkit, platform::SW_SHOWMINNOACTIVE));
    EXPECT_TRUE(desk.window_minimised(toolkit));
    EXPECT_EQ(platform::GetForegroundWindow(), 0u);  // only the desktop's own windows take the focus

    // SWP_SHOWWINDOW shows; the stacking target is recorded.
    const platform::HWND card = 0x5a0002;
    // 0x53 is 0x01 + 0x02 + 0x10 + 0x40, the four SWP flags named in the last check.
    ASSERT_TRUE(platform::SetWindowPos(card, platform::HWND_TOPMOST, 0, 0, 0, 0, 0x53));
    EXPECT_TRUE(desk.window_shown(card));
    const auto pos = desk.events_of(event_kind::set_window_pos);
    ASSERT_EQ(pos.size(), 1u);
    EXPECT_EQ(pos[0].insert_after, platform::HWND_TOPMOST);
    EXPECT_EQ(pos[0].flags, platform::SWP_NOSIZE | platform::SWP_NOMOVE | platform::SWP_NOACTIVATE |
                                platform::SWP_SHOWWINDOW);
}

TEST(WindowShow, ExtendedStyleIsReadAndReplacedWholeAndAffinityIsChecked) {
    auto& desk = platform::fake::install();
    const platform::HWND card = 0x5a0003;
    desk.set_ex_style(card, platform::WS_EX_APPWINDOW);
    EXPECT_EQ(platform::GetWindowLongW(card, platform::GWL_EXSTYLE), platform::WS_EX_APPWINDOW);
    const platform::LONG passive = platform::WS_EX_TOOLWINDOW | platform::WS_EX_NOACTIVATE | platform::WS_EX_TOPMOST |
                                   platform::WS_EX_TRANSPARENT;
    // The return value is the style being replaced. The new value is stored as it stands, not
    // merged, so WS_EX_APPWINDOW is gone afterwards.
    EXPECT_EQ(platform::SetWindowLongW(card, platform::GWL_EXSTYLE, passive), platform::WS_EX_APPWINDOW);
    EXPECT_EQ(platform::GetWindowLongW(card, platform::GWL_EXSTYLE), passive);
    EXPECT_EQ(desk.ex_style(card), passive);
    // Other indices and the null handle hold nothing.
    EXPECT_EQ(platform::SetWindowLongW(card, -16, 7), 0);
    EXPECT_EQ(platform::GetWindowLongW(card, -16), 0);
    EXPECT_EQ(platform::GetWindowLongW(0, platform::GWL_EXSTYLE), 0);
    const auto sets = desk.events_of(event_kind::set_window_long);
    // The write to index -16 stores nothing but is recorded too, which makes two; set_ex_style
    // adds no event.
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(static_cast<int>(sets[0].data), platform::GWL_EXSTYLE);
    EXPECT_EQ(sets[0].flags, static_cast<platform::DWORD>(passive));

    // The last column is read from card in every row, including the one that passes the null
    // handle. That row expects 0 because the WDA_NONE row before it cleared card, and the refused
    // 0x2 leaves the earlier 0x11 in place.
    const struct {
        platform::HWND hwnd;
        platform::DWORD affinity;
        bool ok;
        platform::DWORD after;
    } affinities[] = {
        {card, platform::WDA_EXCLUDEFROMCAPTURE, true, 0x11},
        {card, 0x2, false, 0x11},  // not a value Windows knows
        {card, platform::WDA_NONE, true, 0},
        {0, platform::WDA_EXCLUDEFROMCAPTURE, false, 0},
    };
    for (const auto& a : affinities) {
        SCOPED_TRACE(a.affinity);
        EXPECT_EQ(platform::SetWindowDisplayAffinity(a.hwnd, a.affinity) != 0, a.ok);
        EXPECT_EQ(desk.display_affinity(card), a.after);
    }
    // Refused attempts are recorded along with the accepted ones.
    EXPECT_EQ(desk.events_of(event_kind::display_affinity).size(), 4u);
}

}  // namespace
