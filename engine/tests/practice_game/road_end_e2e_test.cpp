// A road killed from outside (a ctest time-out, a stopped test program) takes its game, its
// engine, its Xvfb and its window manager with it: in its namespace, and where namespaces are
// refused.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "x_session.hpp"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct process_info {
    std::string name;
    char state = '?';
    pid_t parent = 0;
    std::string started;  // the start time field, so a reused PID is not taken for the same process
};

std::optional<process_info> info_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::stringstream text;
    text << in.rdbuf();
    const std::string stat = text.str();
    const auto open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return std::nullopt;
    process_info out;
    out.name = stat.substr(open + 1, close - open - 1);
    std::istringstream fields(stat.substr(close + 2));
    std::vector<std::string> f;
    for (std::string x; fields >> x;) f.push_back(x);
    if (f.size() < 20) return std::nullopt;
    out.state = f[0].empty() ? '?' : f[0][0];
    out.parent = static_cast<pid_t>(std::stol(f[1]));
    out.started = f[19];
    return out;
}

// Every live process below the ancestor, by PID.
std::map<pid_t, process_info> descendants(pid_t ancestor) {
    std::map<pid_t, process_info> all;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        if (auto info = info_of(pid)) all[pid] = *info;
    }
    std::map<pid_t, process_info> below;
    for (const auto& [pid, info] : all) {
        for (pid_t up = info.parent; up > 1;) {
            if (up == ancestor) {
                if (info.state != 'Z') below[pid] = info;
                break;
            }
            const auto it = all.find(up);
            if (it == all.end()) break;
            up = it->second.parent;
        }
    }
    return below;
}

bool has_named(const std::map<pid_t, process_info>& processes, const std::string& name) {
    for (const auto& [pid, info] : processes) {
        if (info.name.rfind(name, 0) == 0) return true;
    }
    return false;
}

bool still_alive(pid_t pid, const process_info& was) {
    const auto now = info_of(pid);
    return now && now->started == was.started && now->state != 'Z';
}

class RoadEnd : public ::testing::TestWithParam<bool> {};

TEST_P(RoadEnd, AKilledRoadLeavesNoProcessBehind) {
    const bool in_namespace = GetParam();
    // The killed road cannot tidy up after itself: its folders go into one of the test's own,
    // as /tmp is shared with whatever else runs on the machine.
    std::string pattern = (fs::temp_directory_path() / "qv_road_end_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    x11_test::child road(x11_test::child::options{
        {fs::canonical("/proc/self/exe").string(), "--gtest_filter=PracticeRoad.PegoVisitAt2560x1440"},
        {},
        {std::string("QV_PRACTICE_NO_NAMESPACE=") + (in_namespace ? "" : "1"), "TMPDIR=" + folder.string()},
        false,
        true});
    std::map<pid_t, process_info> started;
    ASSERT_TRUE(x11_test::eventually(
        [&] {
            started = descendants(road.pid());
            return has_named(started, "ArkAscended") && has_named(started, "quorvel") && has_named(started, "Xvfb") &&
                   has_named(started, "openbox");
        },
        120s))
        << "the road's game and engine did not start";
    ::kill(road.pid(), SIGKILL);
    road.wait(5000ms);
    const bool all_ended = x11_test::eventually(
        [&] {
            for (const auto& [pid, info] : started) {
                if (still_alive(pid, info)) return false;
            }
            return true;
        },
        10s);
    std::string left;
    for (const auto& [pid, info] : started) {
        if (still_alive(pid, info)) left += info.name + " (" + std::to_string(pid) + ") ";
    }
    EXPECT_TRUE(all_ended) << "still running: " << left;
    std::error_code ec;
    fs::remove_all(folder, ec);
}

INSTANTIATE_TEST_SUITE_P(PracticeRoad, RoadEnd, ::testing::Values(true, false),
                         [](const auto& p) { return p.param ? std::string("InItsNamespace") : std::string("WithoutANamespace"); });

}  // namespace
