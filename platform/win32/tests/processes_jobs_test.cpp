// Processes and kill-on-close jobs of the Windows backend, with the helper program as child.
#include "win32_fixture.hpp"

#include "platform/error_text.hpp"
#include "win32/command_line.hpp"
#include "win32/process_errors.hpp"
#include "win32/win32_backend.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace {

using namespace win32_test;
namespace fs = std::filesystem;

class Processes : public win32_test_case {};
class Jobs : public win32_test_case {};

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string own_path() {
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    return platform::utf16_to_utf8(std::u16string(self, self + n));
}

// A process id that no process has: ids are multiples of 4, far below this.
constexpr std::uint32_t missing_pid = 0x7FFFFFF0;

TEST_F(Processes, TheTestProgramByNameAndWindowsPath) {
    const auto found = platform::find_processes_by_name("PLATFORM_WIN32_TESTS.EXE");
    const auto self = std::find_if(found.begin(), found.end(),
                                   [](const platform::process_info& p) { return p.pid == GetCurrentProcessId(); });
    ASSERT_NE(self, found.end());
    EXPECT_EQ(self->name, "platform_win32_tests.exe");
    EXPECT_EQ(lower(self->executable_path), lower(own_path()));
    const auto path = platform::process_executable_path(GetCurrentProcessId());
    ASSERT_TRUE(path);
    EXPECT_EQ(lower(*path), lower(own_path()));
    EXPECT_EQ(path->substr(1, 2), ":\\");  // a Windows path, not the Unix one under Wine
    EXPECT_EQ(platform::last_process_error(), platform::process_error::none);
}

TEST_F(Processes, AStartedChildGetsItsArgumentsIntact) {
    const std::vector<std::string> arguments = {
        "plain", "two words", "say \"hi\"", "trailing\\", "spaced trailing\\ \\", "", "a\\\\\"b", "C:\\Program Files\\",
        "\xd8\xba\xd8\xb1\xd9\x81\xd8\xa9"};
    const fs::path out = folder / "args.txt";
    std::vector<std::string> call = {"args", out.string()};
    call.insert(call.end(), arguments.begin(), arguments.end());
    const auto pid = platform::start_detached(helper_program_utf8(), call, folder.string());
    ASSERT_TRUE(pid);
    ASSERT_TRUE(wait_for_file(out));
    std::string expected;
    for (const auto& a : arguments) expected += "[" + a + "]\n";
    EXPECT_EQ(read_file(out), expected);
}

TEST_F(Processes, QuotingFollowsTheRulesCommandLineToArgvReadsBack) {
    struct quoted {
        std::wstring argument;
        std::wstring line;
    };
    const quoted cases[] = {
        {L"plain", L"plain"},
        {L"", L"\"\""},
        {L"two words", L"\"two words\""},
        {L"a\"b", L"\"a\\\"b\""},
        {L"end\\", L"end\\"},             // no blank: left alone
        {L"end \\", L"\"end \\\\\""},      // trailing backslash doubled before the closing quote
        {L"a\\\\\"b", L"\"a\\\\\\\\\\\"b\""},
        {L"a\\b c", L"\"a\\b c\""},        // backslashes not before a quote stay single
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::win32::quote_argument(c.argument), c.line);
        int argc = 0;
        const std::wstring line = L"program " + platform::win32::quote_argument(c.argument);
        wchar_t** argv = CommandLineToArgvW(line.c_str(), &argc);
        ASSERT_EQ(argc, 2);
        EXPECT_EQ(std::wstring(argv[1]), c.argument);
        LocalFree(argv);
    }
}

TEST_F(Processes, TerminateEndsTheChildWithItsExitCode) {
    const auto pid = platform::start_detached(helper_program_utf8(), {"sleep"});
    ASSERT_TRUE(pid);
    process_watch child(*pid);
    ASSERT_TRUE(child.handle);
    EXPECT_FALSE(child.ended_within(0));
    EXPECT_TRUE(platform::terminate_process(*pid, 7));
    ASSERT_TRUE(child.ended_within(10000));
    EXPECT_EQ(child.exit_code(), 7u);
}

TEST_F(Processes, AMissingProcessIsToldApartFromOtherFailures) {
    EXPECT_EQ(platform::process_executable_path(missing_pid), std::nullopt);
    EXPECT_EQ(platform::last_process_error(), platform::process_error::no_such_process);
    EXPECT_FALSE(platform::terminate_process(missing_pid, 1));
    EXPECT_EQ(platform::last_process_error(), platform::process_error::no_such_process);
    EXPECT_FALSE(platform::start_detached("C:\\no\\such\\program.exe", {}));
}

TEST_F(Processes, AFailedStartSaysWhyInTheSystemsWords) {
    EXPECT_FALSE(platform::start_detached("C:\\no\\such\\program.exe", {}, folder.string()));
    const std::string reason = platform::last_start_error();
    EXPECT_FALSE(reason.empty());
    EXPECT_TRUE(reason == platform::system_error_text(2) || reason == platform::system_error_text(3)) << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos);
    ASSERT_TRUE(platform::start_detached(helper_program_utf8(), {"args", (folder / "ok.txt").string()}, folder.string()));
    EXPECT_EQ(platform::last_start_error(), "");
    ASSERT_TRUE(wait_for_file(folder / "ok.txt"));
}

TEST_F(Processes, CodeSigningChecksRefuseUnsignedFilesAndEmptyPublishers) {
    EXPECT_TRUE(platform::code_signing_available());
    // The test programs are built here and carry no signature.
    EXPECT_FALSE(platform::verify_code_signature(own_path(), "Microsoft Corporation"));
    const fs::path text = folder / "not-a-program.exe";
    std::ofstream(text) << "MZ but nothing else";
    EXPECT_FALSE(platform::verify_code_signature(text, "Microsoft Corporation"));
    EXPECT_FALSE(platform::verify_code_signature(folder / "missing.exe", "Microsoft Corporation"));
    EXPECT_FALSE(platform::verify_code_signature(own_path(), ""));
}

TEST_F(Processes, OpenProcessErrorsMapToTheLayersReasons) {
    struct mapping {
        unsigned long code;
        platform::process_error error;
    };
    const mapping cases[] = {
        {ERROR_INVALID_PARAMETER, platform::process_error::no_such_process},
        {ERROR_ACCESS_DENIED, platform::process_error::access_denied},
        {ERROR_INVALID_HANDLE, platform::process_error::other},
        {ERROR_NOT_ENOUGH_MEMORY, platform::process_error::other},
        {ERROR_SUCCESS, platform::process_error::other},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::win32::process_error_of(c.code), c.error) << c.code;
}

// A job with the kill-on-close limit, made as the launcher makes it.
platform::HANDLE kill_on_close_job() {
    const platform::HANDLE job = platform::CreateJobObjectW();
    if (job == 0) return 0;
    platform::JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = 0x2000;  // JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE
    if (!platform::SetInformationJobObject(job, 9, &limits, sizeof limits)) return 0;
    return job;
}

TEST_F(Jobs, AChildAndWhatItStartsEndWhenTheJobHandleCloses) {
    const platform::HANDLE job = kill_on_close_job();
    ASSERT_NE(job, 0u);
    const fs::path go = folder / "go", pid_file = folder / "grandchild";
    const auto child = platform::start_detached(helper_program_utf8(), {"spawn-after", go.string(), pid_file.string()});
    ASSERT_TRUE(child);
    process_watch child_watch(*child);
    ASSERT_TRUE(platform::AssignProcessToJobObject(job, *child));
    std::ofstream(go) << "go";
    ASSERT_TRUE(wait_for_file(pid_file));
    const auto grandchild = static_cast<DWORD>(std::stoul(read_file(pid_file)));
    process_watch grandchild_watch(grandchild);
    ASSERT_TRUE(grandchild_watch.handle);
    EXPECT_FALSE(grandchild_watch.ended_within(0));

    CloseHandle(reinterpret_cast<HANDLE>(job));  // what Windows does when the launcher ends
    EXPECT_TRUE(child_watch.ended_within(10000));
    EXPECT_TRUE(grandchild_watch.ended_within(10000));
}

TEST_F(Jobs, TerminatingTheJobEndsEveryMemberWithTheExitCode) {
    const platform::HANDLE job = kill_on_close_job();
    ASSERT_NE(job, 0u);
    const auto first = platform::start_detached(helper_program_utf8(), {"sleep"});
    const auto second = platform::start_detached(helper_program_utf8(), {"sleep"});
    ASSERT_TRUE(first && second);
    process_watch a(*first), b(*second);
    ASSERT_TRUE(platform::AssignProcessToJobObject(job, *first));
    ASSERT_TRUE(platform::AssignProcessToJobObject(job, *second));
    EXPECT_TRUE(platform::TerminateJobObject(job, 1));
    ASSERT_TRUE(a.ended_within(10000));
    ASSERT_TRUE(b.ended_within(10000));
    EXPECT_EQ(a.exit_code(), 1u);
    EXPECT_EQ(b.exit_code(), 1u);
    EXPECT_TRUE(platform::job_member_setup(job) == nullptr);  // membership comes after the start here
    CloseHandle(reinterpret_cast<HANDLE>(job));
}

TEST_F(Jobs, AnExitedProcessIsNotAssignedAndNothingFails) {
    const platform::HANDLE job = kill_on_close_job();
    ASSERT_NE(job, 0u);
    const auto pid = platform::start_detached(helper_program_utf8(), {"args", (folder / "done").string()});
    ASSERT_TRUE(pid);
    {
        process_watch child(*pid);
        ASSERT_TRUE(child.ended_within(10000));
    }
    // Once the last handle to it is gone the id is free: nothing is opened, nothing assigned.
    EXPECT_TRUE(eventually([&] { return !platform::AssignProcessToJobObject(job, *pid); }));
    EXPECT_FALSE(platform::AssignProcessToJobObject(job, missing_pid));
    CloseHandle(reinterpret_cast<HANDLE>(job));
}

TEST_F(Jobs, AProcessStartedInTheJobIsAMemberBeforeItRuns) {
    const platform::HANDLE job = kill_on_close_job();
    ASSERT_NE(job, 0u);
    const fs::path out = folder / "in_job.txt";
    const auto started = platform::start_in_job(job, helper_program_utf8(), {"in-job", out.string()});
    ASSERT_TRUE(started);
    EXPECT_TRUE(started->joined);
    ASSERT_TRUE(wait_for_file(out));
    EXPECT_EQ(read_file(out), "1");  // asked at its first instruction
    CloseHandle(reinterpret_cast<HANDLE>(job));
}

TEST_F(Jobs, AFailedAssignmentAtTheStartIsReportedAndTheProgramStillRuns) {
    // A handle that is no job: the assignment fails.
    HANDLE not_a_job = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const fs::path out = folder / "in_job.txt";
    const auto started = platform::start_in_job(reinterpret_cast<platform::HANDLE>(not_a_job), helper_program_utf8(),
                                                {"in-job", out.string()});
    ASSERT_TRUE(started);
    EXPECT_FALSE(started->joined);
    ASSERT_TRUE(wait_for_file(out));
    EXPECT_EQ(read_file(out), "0");
    EXPECT_FALSE(platform::start_in_job(reinterpret_cast<platform::HANDLE>(not_a_job), "C:\\no\\such.exe", {}));
    CloseHandle(not_a_job);
}

}  // namespace
