#include <gtest/gtest.h>

#include "platform/fake.hpp"
#include "platform/platform.hpp"

namespace {

using platform::RECT;

TEST(MonitorInfo, PicksTheMonitorHoldingMostOfTheRectangleAndReportsItsWorkArea) {
    auto& desk = platform::fake::install();
    desk.set_monitors({{0, 0, 1920, 1080}, {-1280, 0, 1280, 1024}});
    desk.set_work_areas({RECT{0, 0, 1920, 1040}});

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
    const RECT far_right{5000, 10, 5100, 50};
    EXPECT_EQ(platform::MonitorFromRect(&far_right, platform::MONITOR_DEFAULTTONULL), 0u);
    EXPECT_EQ(platform::MonitorFromRect(&far_right, platform::MONITOR_DEFAULTTOPRIMARY), 1u);
    EXPECT_EQ(platform::MonitorFromRect(&far_right, platform::MONITOR_DEFAULTTONEAREST), 2u);

    platform::MONITORINFO info;
    EXPECT_FALSE(platform::GetMonitorInfoW(3, &info));
    info.cbSize = 12;
    EXPECT_FALSE(platform::GetMonitorInfoW(1, &info));  // the record's size must be set
    desk.set_monitors({});
    EXPECT_EQ(platform::MonitorFromRect(&far_right, platform::MONITOR_DEFAULTTONEAREST), 0u);
}

TEST(WindowStyle, CaptionAttributesAndFrameRefreshAreRecorded) {
    auto& desk = platform::fake::install();
    const platform::HWND hwnd = platform::GetAncestor(0x5000, platform::GA_ROOT);
    EXPECT_EQ(hwnd, 0x5000u);
    const platform::DWORD colour = 0x0C0A0A;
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

    desk.add_process({77, "quorvel", "/bot/engine/quorvel"});
    EXPECT_TRUE(platform::job_member_setup(job));
    EXPECT_TRUE(platform::AssignProcessToJobObject(job, 77));
    EXPECT_FALSE(platform::AssignProcessToJobObject(job, 78));  // no such process
    EXPECT_FALSE(platform::AssignProcessToJobObject(0, 77));
    EXPECT_TRUE(platform::TerminateJobObject(job, 1));
    EXPECT_TRUE(platform::find_processes_by_name("quorvel").empty());
    EXPECT_EQ(desk.events_of(platform::fake::event_kind::job_terminate).at(0).flags, 1u);

    desk.set_job_create_fails(true);
    EXPECT_EQ(platform::CreateJobObjectW(), 0u);
}

TEST(Brightness, FakeMonitorsAnswerReadsAndWrites) {
    auto& desk = platform::fake::install();
    const auto a = desk.add_physical_monitor({0, 40, 100, true, true});
    const auto b = desk.add_physical_monitor({0, 0, 100, false, true});
    const auto handles = platform::enum_physical_monitor_handles();
    ASSERT_EQ(handles, (std::vector<platform::HANDLE>{a, b}));
    platform::DWORD lo = 9, cur = 9, hi = 9;
    ASSERT_TRUE(platform::GetMonitorBrightness(a, &lo, &cur, &hi));
    EXPECT_EQ(cur, 40u);
    EXPECT_FALSE(platform::GetMonitorBrightness(b, &lo, &cur, &hi));
    EXPECT_FALSE(platform::GetMonitorBrightness(a, nullptr, &cur, &hi));
    EXPECT_TRUE(platform::SetMonitorBrightness(a, 50));
    EXPECT_EQ(desk.physical_monitor(a).spec.current, 50u);
    EXPECT_TRUE(platform::DestroyPhysicalMonitor(a));
    EXPECT_EQ(desk.physical_monitor(a).released, 1);

    desk.set_monitor_configuration_missing(true);
    EXPECT_THROW(platform::enum_physical_monitor_handles(), platform::monitor_configuration_error);
}

}  // namespace
