// quorvel.exe plays the practice game under Wine: the game's world in a Windows window titled
// "ARK: Survival Ascended" (practice_window.cpp), started as ArkAscended.exe from its game
// folder, and the engine started from its bot folder as the launcher starts it (bot\engine\,
// output on one pipe, in a kill-on-close job). The road passes on what the engine achieved in
// the world (its state and journal) and on the engine's own lines. The pego road runs from a
// plain folder and from one whose path holds Arabic letters and a space, under a TEMP that holds
// Arabic letters too.
//
// The layer's headers come before <windows.h>, whose macros share names with the layer's constants.
#include "platform/platform.hpp"

#include "bot_folder.hpp"
#include "common/paths.hpp"
#include "pego_outcome.hpp"
#include "scenario.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using practice::json;
using practice::read_journal;
using practice::read_text;

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// The engine's output lines, read on a thread of their own (a pipe read blocks).
class output_lines {
public:
    explicit output_lines(std::shared_ptr<platform::piped_child> child)
        : child_(std::move(child)), reader_([this] { run(); }) {}
    ~output_lines() {
        child_->terminate();
        reader_.join();
    }
    output_lines(const output_lines&) = delete;
    output_lines& operator=(const output_lines&) = delete;

    // The next line, or nothing once the limit passes or the output has ended.
    std::optional<std::string> next(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, limit, [this] { return !lines_.empty() || ended_; });
        if (lines_.empty()) return std::nullopt;
        std::string line = std::move(lines_.front());
        lines_.pop_front();
        return line;
    }
    bool ended() {
        std::lock_guard lock(mutex_);
        return ended_ && lines_.empty();
    }

private:
    void run() {
        std::string pending;
        char buffer[4096];
        long n = 0;
        while ((n = child_->read(buffer, sizeof buffer)) > 0) {
            pending.append(buffer, static_cast<std::size_t>(n));
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                std::string line = pending.substr(0, end);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                pending.erase(0, end + 1);
                std::lock_guard lock(mutex_);
                lines_.push_back(std::move(line));
                arrived_.notify_all();
            }
        }
        std::lock_guard lock(mutex_);
        if (!pending.empty()) lines_.push_back(pending);
        ended_ = true;
        arrived_.notify_all();
    }

    std::shared_ptr<platform::piped_child> child_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::string> lines_;
    bool ended_ = false;
    std::thread reader_;
};

platform::HANDLE kill_on_close_job() {
    const platform::HANDLE job = platform::CreateJobObjectW();
    platform::JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job == 0 || !platform::SetInformationJobObject(job, 9, &limits, sizeof limits)) return 0;
    return job;
}

platform::HWND game_window() {
    platform::HWND found = 0;
    platform::EnumWindows(
        [&](platform::HWND h, platform::LPARAM) {
            if (found == 0 && platform::window_title_utf8(h) == "ARK: Survival Ascended") found = h;
            return platform::TRUE_;
        },
        0);
    return found;
}

std::vector<int> keys_down() {
    std::vector<int> down;
    for (int vk = 1; vk < 255; ++vk) {
        if ((GetAsyncKeyState(vk) & 0x8000) != 0) down.push_back(vk);
    }
    return down;
}

// Where the road is laid out: a plain folder, or "محمد تجربة" under a TEMP of "...\محمد\Temp".
enum class install { ascii, arabic };

const std::string arabic_name = "\xd9\x85\xd8\xad\xd9\x85\xd8\xaf";                          // محمد
const std::string arabic_folder = arabic_name + " \xd8\xaa\xd8\xac\xd8\xb1\xd8\xa8\xd8\xa9";  // محمد تجربة

// TEMP and TMP of this process, which the game and the engine inherit, for one road.
class temp_folder {
public:
    explicit temp_folder(const fs::path& folder) : old_temp_(read(L"TEMP")), old_tmp_(read(L"TMP")) {
        fs::create_directories(folder);
        SetEnvironmentVariableW(L"TEMP", folder.c_str());
        SetEnvironmentVariableW(L"TMP", folder.c_str());
    }
    ~temp_folder() {
        SetEnvironmentVariableW(L"TEMP", old_temp_ ? old_temp_->c_str() : nullptr);
        SetEnvironmentVariableW(L"TMP", old_tmp_ ? old_tmp_->c_str() : nullptr);
    }
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

private:
    static std::optional<std::wstring> read(const wchar_t* name) {
        std::wstring value(32768, L'\0');
        const DWORD n = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (n == 0 || n >= value.size()) return std::nullopt;
        value.resize(n);
        return value;
    }
    std::optional<std::wstring> old_temp_, old_tmp_;
};

struct road {
    fs::path folder;
    bool finished = false;
    json snapshot;
    std::vector<std::string> output;
    std::vector<json> journal;
    json state;
    std::string log;
    std::vector<int> keys_held;
    std::optional<int> engine_exit;

    // Index of the first event of a kind at or after a position, or -1.
    long index_of(const std::string& event, long from = 0) const {
        for (long i = std::max(0L, from); i < static_cast<long>(journal.size()); ++i) {
            const auto& e = journal[static_cast<std::size_t>(i)];
            if (e.is_object() && e.value("event", "") == event) return i;
        }
        return -1;
    }
    std::vector<json> events(const std::string& event) const {
        std::vector<json> out;
        for (const auto& e : journal) {
            if (e.is_object() && e.value("event", "") == event) out.push_back(e);
        }
        return out;
    }
    long moved(const std::string& item, const std::string& to) const {
        long total = 0;
        for (const auto& e : events("item_moved")) {
            if (e.value("item", "") == item && e.value("to", "") == to) total += e.value("count", 0L);
        }
        return total;
    }
    bool printed(const std::string& text) const {
        return std::any_of(output.begin(), output.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
};

class WineRoad : public ::testing::Test {
protected:
    void SetUp() override {
        platform::install(platform::make_desktop_backend());
        ASSERT_EQ(game_window(), 0u) << "another window titled like the game is open";
        ASSERT_TRUE(platform::find_processes_by_name("ArkAscended.exe").empty()) << "another ArkAscended.exe runs";
    }

    // The scenario played until a snapshot shows the task counted `runs` times with nothing running.
    road play(const std::string& scenario_name, const std::string& task, int runs, std::chrono::seconds limit,
              install where = install::ascii) {
        road r;
        const fs::path scenario_file = fs::absolute(common::path_from_utf8(PRACTICE_SCENARIOS) / scenario_name);
        const practice::scenario s = practice::load_scenario(common::path_to_utf8(scenario_file));
        // The road's folder lies in the TEMP it runs under.
        std::optional<temp_folder> temp;
        if (where == install::arabic) {
            temp.emplace(fs::temp_directory_path() / "qv_wine_road_temp" / common::path_from_utf8(arabic_name) / "Temp");
        }
        r.folder = fs::temp_directory_path() / "qv_wine_road";
        if (where == install::arabic) r.folder /= common::path_from_utf8(arabic_folder);
        std::error_code ec;
        fs::remove_all(r.folder, ec);
        const fs::path bot = r.folder / "bot";
        practice::write_bot_folder(s, bot);
        fs::create_directories(bot / "engine");
        const fs::path engine = bot / "engine" / "quorvel.exe";
        fs::copy_file(fs::absolute(common::path_from_utf8(QUORVEL_PROGRAM)), engine);
        const fs::path exe = practice::write_game_folder(s, r.folder / "game", fs::absolute(common::path_from_utf8(PRACTICE_GAME_PROGRAM)));
        const fs::path journal = r.folder / "journal.jsonl";
        const fs::path state = r.folder / "state.json";
        std::cerr << "wine road \"" << s.name << "\": folder " << common::path_to_utf8(r.folder) << std::endl;

        const auto text = [](const fs::path& path) { return common::path_to_utf8(path); };
        const auto game = platform::start_detached(
            text(exe), {"--scenario", text(scenario_file), "--journal", text(journal), "--state", text(state)},
            text(r.folder));
        if (!game) {
            ADD_FAILURE() << "the game did not start: " << platform::last_start_error();
            return r;
        }
        const bool up = eventually([&] { return practice::journal_holds(journal, "game_started"); }, 60s);
        if (up) {
            const platform::HANDLE job = kill_on_close_job();
            auto started = platform::spawn_piped(job, text(engine), {}, text(bot));
            if (!started.child) {
                ADD_FAILURE() << "quorvel.exe did not start: " << started.error;
            } else {
                auto child = started.child;
                {
                    output_lines lines(child);
                    const auto deadline = std::chrono::steady_clock::now() + limit;
                    while (std::chrono::steady_clock::now() < deadline && !lines.ended()) {
                        const auto line = lines.next(1000ms);
                        if (!line) continue;
                        r.output.push_back(*line);
                        if (line->rfind("STATUS_JSON:", 0) != 0) continue;
                        const json snapshot = json::parse(line->substr(12), nullptr, false);
                        if (!snapshot.is_object()) continue;
                        r.snapshot = snapshot;
                        const auto counts = snapshot.value("counts", json::object());
                        if (counts.value(task, 0) >= runs && snapshot.value("running", json()).is_null()) {
                            r.finished = true;
                            break;
                        }
                    }
                    // Ended at once, so no next task starts before the checks; the reader ends with it.
                }
                eventually([&] { return child->exit_code().has_value(); }, 10s);
                r.engine_exit = child->exit_code();
            }
            if (job != 0) CloseHandle(reinterpret_cast<HANDLE>(job));
            eventually([&] { return keys_down().empty(); }, 1000ms);
            r.keys_held = keys_down();
        } else {
            ADD_FAILURE() << "the practice game did not start";
        }
        // The game closes its window, which puts the pointer's settings back.
        if (const platform::HWND window = game_window()) platform::PostMessageW(window, WM_CLOSE, 0, 0);
        if (!eventually([&] { return platform::find_processes_by_name("ArkAscended.exe").empty(); }, 10s)) {
            platform::terminate_process(*game, 1);
            ADD_FAILURE() << "the game did not end when its window was closed";
        }
        r.journal = read_journal(journal);
        std::ifstream state_in(state);
        r.state = json::parse(state_in, nullptr, false);
        r.log = read_text(bot / "source" / "logs" / "logs.txt");
        return r;
    }
};

// A failed road says where its folder is and shows the engine's last lines and the log's tail;
// a passed one removes its folder (kept with QV_PRACTICE_KEEP=1). Runs however the test ends.
struct finisher {
    const road& r;
    ~finisher() {
        if (::testing::Test::HasFailure()) {
            std::cerr << "road folder: " << common::path_to_utf8(r.folder) << "\n--- engine output (last lines) ---\n";
            const std::size_t from = r.output.size() > 40 ? r.output.size() - 40 : 0;
            for (std::size_t i = from; i < r.output.size(); ++i) std::cerr << r.output[i] << '\n';
            std::cerr << "--- log (tail) ---\n" << (r.log.size() > 6000 ? r.log.substr(r.log.size() - 6000) : r.log) << '\n';
        } else if (std::getenv("QV_PRACTICE_KEEP") == nullptr) {
            std::error_code ec;
            fs::remove_all(r.folder, ec);
        }
    }
};

class WineRoadFrom : public WineRoad, public ::testing::WithParamInterface<install> {};

TEST_P(WineRoadFrom, PegoVisitAt1920x1080FindsTheWindowSeesItsScreensAndTakesItsInput) {
    const road r = play("pego_1920.json", "pego1", 1, 360s, GetParam());
    const finisher done{r};
    ASSERT_TRUE(r.finished) << "the pego task was not counted in time";
    // The engine wrote its log in its bot folder, whatever the folder is called.
    EXPECT_FALSE(r.log.empty()) << "no log in " << common::path_to_utf8(r.folder);
    // Found by its title and measured: the engine's own line.
    EXPECT_TRUE(r.printed("دقة نافذة اللعبة: 1920x1080"));
    // Its screens found where they are drawn: each step below is a click at a found screen's point
    // or a key the screen was waited for.
    std::vector<std::string> trips;
    for (const auto& e : r.events("teleported")) trips.push_back(e.value("to", "") + " by " + e.value("by", ""));
    EXPECT_NE(std::find(trips.begin(), trips.end(), "pego1 by teleporter"), trips.end());
    EXPECT_NE(std::find(trips.begin(), trips.end(), "dropoff by teleporter"), trips.end());
    EXPECT_EQ(r.moved("crystal", "character"), 12);
    practice::expect_pego_sorted(r.state);
    // Keys posted and typed (the console and its command), Ctrl+V and the clipboard (the position
    // read back), raw camera turns (the storages faced at their angles) and posted clicks.
    EXPECT_FALSE(r.events("console_command").empty());
    EXPECT_FALSE(r.events("crystals_opened").empty());
    EXPECT_TRUE(r.events("click_missed").empty()) << r.events("click_missed").front().dump();
    EXPECT_TRUE(r.keys_held.empty()) << "virtual key " << (r.keys_held.empty() ? 0 : r.keys_held.front()) << " is held";
    EXPECT_EQ(r.log.find(" - ERROR - "), std::string::npos) << "the clean road logged an error";
}

INSTANTIATE_TEST_SUITE_P(InstallFolders, WineRoadFrom, ::testing::Values(install::ascii, install::arabic),
                         [](const ::testing::TestParamInfo<install>& info) {
                             return info.param == install::ascii ? std::string("Ascii") : std::string("Arabic");
                         });

// Held keys and the pointer: Use held opens the pod's radial menu, the pointer placed on its
// lay-down entry (an absolute move) picks it at the release.
TEST_F(WineRoad, RenderTaskLiesInThePodAndTheNextTaskLeavesIt) {
    const road r = play("render_1920.json", "pego1", 2, 360s);
    const finisher done{r};
    ASSERT_TRUE(r.finished) << "the second pego visit was not counted in time";
    EXPECT_GE(r.snapshot.at("counts").value("render", 0), 1);
    const long pod = r.index_of("entered_pod");
    ASSERT_GE(pod, 0) << "the character never lay down in the tek pod";
    const long dropped = r.index_of("drop_all", pod);
    EXPECT_GT(dropped, pod) << "the inventory was not dropped in the pod";
    long tribelog = -1;
    for (long i = pod; i < static_cast<long>(r.journal.size()) && tribelog < 0; ++i) {
        const auto& e = r.journal[static_cast<std::size_t>(i)];
        if (e.value("event", "") == "screen_opened" && e.value("screen", "") == "tribelog") tribelog = i;
    }
    EXPECT_GT(tribelog, dropped) << "the tribe log was not opened after the drop";
    EXPECT_GT(r.index_of("left_pod", pod), tribelog) << "the next task did not leave the pod";
    EXPECT_FALSE(r.state.value("in_pod", true));
    EXPECT_TRUE(r.keys_held.empty()) << "virtual key " << (r.keys_held.empty() ? 0 : r.keys_held.front()) << " is held";
    EXPECT_EQ(r.log.find(" - ERROR - "), std::string::npos) << "the clean road logged an error";
}

}  // namespace
