// Starting a program inside a job, as the fake desktop records it.
#include <gtest/gtest.h>

#include "platform/fake.hpp"
#include "platform/job.hpp"

namespace {

TEST(JobStart, AStartedMemberIsInTheJobAndAFailedAssignmentIsKept) {
    auto& desk = platform::fake::install();
    const auto job = platform::CreateJobObjectW();
    ASSERT_NE(job, 0u);

    const auto member = platform::start_in_job(job, "C:\\bot\\quorvel.exe", {"--x"});
    ASSERT_TRUE(member);
    EXPECT_TRUE(member->joined);
    EXPECT_EQ(desk.job_members(job), std::vector<std::uint32_t>{member->pid});

    desk.set_job_assign_fails(true);
    const auto outside = platform::start_in_job(job, "C:\\bot\\quorvel.exe", {});
    ASSERT_TRUE(outside);
    EXPECT_FALSE(outside->joined);  // started all the same
    EXPECT_EQ(platform::find_processes_by_name("quorvel.exe").size(), 2u);

    const auto no_job = platform::start_in_job(0, "C:\\bot\\quorvel.exe", {});
    ASSERT_TRUE(no_job);
    EXPECT_FALSE(no_job->joined);

    desk.set_start_fails(true);
    EXPECT_FALSE(platform::start_in_job(job, "C:\\bot\\quorvel.exe", {}));
}

}  // namespace
