/*
 * Plays one scenario from start to end on a private X display and gathers what it left behind into
 * a road_result. run_road builds a temporary folder, starts the display, window manager, game and
 * engine in that order, then loops until the road is finished, the engine is gone or the deadline
 * passes. The engine is either a child whose output is read here or a process started by an owner
 * that is only polled. Files are read back after the processes have been stopped, and a finisher
 * later deletes the folder or, on a failed test, prints from the result and keeps it.
 */
#include "road.hpp"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "bot_folder.hpp"
#include "x_session.hpp"

namespace practice {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using x11_test::child;
using x11_test::eventually;
using x11_test::manager_ready;

namespace {

// A road's limit is what it needs on an idle machine with room to spare, and it only has to tell
// a stuck road from a slow one: with a busy loop on every core beside the roads, the longest took
// 308 s of its 360, and a second run of the roads at once slows them again.
constexpr int load_allowance = 2;

// XQueryKeymap gives one bit per keycode, 256 in 32 bytes, so one nonzero byte means a held key. A
// display that cannot be opened also yields false.
bool any_key_down(const std::string& display) {
    Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr) return false;
    char keys[32] = {};
    XQueryKeymap(d, keys);
    XCloseDisplay(d);
    for (char k : keys) {
        if (k != 0) return true;
    }
    return false;
}

// Other processes that the engine would take for the game: it looks the game's folder up by
// the process name, so a game of another test would lend it the wrong folder.
std::vector<pid_t> other_games(pid_t ours) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only the all-digit entries of /proc are processes; this also keeps std::stol from
        // throwing on names such as "self".
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        if (pid == ours) continue;
        std::string comm = read_text(entry.path() / "comm");
        std::string command = read_text(entry.path() / "cmdline");
        // The arguments in cmdline are separated by NUL bytes, so this keeps the program alone.
        command = command.substr(0, command.find('\0'));
        // Both slash kinds count, as a Windows program may be listed by a Windows path:
        // "Z:\game\ArkAscended.exe" becomes "ArkAscended.exe".
        command = command.substr(command.find_last_of("/\\") == std::string::npos ? 0 : command.find_last_of("/\\") + 1);
        // comm ends in a newline, hence the prefix test. The kernel cuts it to 15 characters,
        // which this name just fills.
        if (comm.rfind("ArkAscended.exe", 0) == 0 || command == "ArkAscended.exe") found.push_back(pid);
    }
    return found;
}

// Gives nothing for a process that is gone or a zombie, since a zombie has no VmRSS line and
// resident_kb stays 0.
std::optional<engine_sample> sample_of(pid_t pid, double seconds) {
    engine_sample out;
    out.seconds = seconds;
    std::istringstream status(read_text("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) out.resident_kb = std::stol(line.substr(6));
    }
    const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');  // the name may hold spaces
    if (close == std::string::npos || out.resident_kb == 0) return std::nullopt;
    // Skips the bracket and the space, so f[0] is field 3 and f[i] is field i + 3: f[11] is field
    // 14, f[12] is field 15, and 13 entries are needed.
    std::istringstream fields(stat.substr(close + 2));
    std::vector<std::string> f;
    for (std::string x; fields >> x;) f.push_back(x);
    if (f.size() < 13) return std::nullopt;
    // utime and stime are the 14th and 15th fields; after the name, state is the 3rd.
    out.cpu_seconds = static_cast<double>(std::stoull(f[11]) + std::stoull(f[12])) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    return out;
}

// Running, not a zombie: an owner's engine is reaped by the owner in its own time.
bool process_alive(pid_t pid) {
    // The state letter stands two characters after the last bracket, as in "12 (name) S". A
    // process stopped by SIGSTOP shows T and still counts as alive.
    const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// Leaves the owner's windows however the road ends, before its desktop goes.
struct owner_leaver {
    engine_owner* owner;
    ~owner_leaver() {
        if (owner != nullptr && owner->leave) owner->leave();
    }
};

}  // namespace

// Errors go to ec and are dropped, which matters because the finisher calls this from its
// destructor.
void forget(const road_result& r) {
    std::error_code ec;
    fs::remove_all(r.folder, ec);
}

// Must be destroyed while the test is still running, after its checks, because HasFailure asks
// about the current test.
finisher::~finisher() {
    if (::testing::Test::HasFailure()) {
        std::cerr << "road folder: " << r.folder << "\n--- engine output (last lines) ---\n";
        // With 100 lines of output this starts at 60; with 40 or fewer it starts at 0.
        const std::size_t from = r.output.size() > 40 ? r.output.size() - 40 : 0;
        for (std::size_t i = from; i < r.output.size(); ++i) std::cerr << r.output[i] << '\n';
        std::cerr << "--- log (tail) ---\n" << (r.log.size() > 6000 ? r.log.substr(r.log.size() - 6000) : r.log)
                  << '\n';
    } else if (std::getenv("QV_PRACTICE_KEEP") == nullptr) {
        forget(r);
        std::error_code ec;
        if (!also.empty()) fs::remove_all(also, ec);
    }
}

std::vector<json> events_of(const road_result& r, const std::string& event) {
    std::vector<json> out;
    for (const auto& e : r.journal) {
        // The is_object test comes first because value() throws on any other kind of JSON. Matches
        // keep the journal's order.
        if (e.is_object() && e.value("event", "") == event) out.push_back(e);
    }
    return out;
}

road_result run_road(const road_options& o) {
    road_result result;
    const scenario s = load_scenario(o.scenario_file);
    // mkdtemp overwrites the six X in place, so the string must be writable and is the real path
    // afterwards.
    std::string pattern = (fs::temp_directory_path() / "qv_practice_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    result.folder = fs::canonical(pattern);
    const fs::path bot = result.folder / "bot";
    const fs::path game = result.folder / "game";
    write_bot_folder(s, bot);
    const fs::path exe = write_game_folder(s, game, PRACTICE_GAME_PROGRAM);
    const fs::path journal = result.folder / "journal.jsonl";
    const fs::path state = result.folder / "state.json";
    fs::create_directories(result.folder / "home");

    // The stand-ins for a game restart: a process named steam (a copy of sleep) and a link
    // handler that starts the game again for the Steam link, noting its PID for the end.
    const fs::path bin = result.folder / "bin";
    const fs::path restarted = result.folder / "restarted.pid";
    if (o.steam) {
        fs::create_directories(bin);
        fs::copy_file("/bin/sleep", bin / "steam");
        std::ofstream handler(bin / "xdg-open");
        // The restarted game gets the same journal and state paths as the first one, so the checks
        // read one set of files. PIDs are appended, one line for each restart.
        handler << "#!/bin/sh\n"
                << "# Stand-in link handler: the Steam link starts the game again.\n"
                << "if [ \"$1\" = \"steam://run/2399830\" ]; then\n"
                << "  '" << exe.string() << "' --scenario '" << o.scenario_file << "' --journal '" << journal.string()
                << "' --state '" << state.string() << "' >/dev/null 2>&1 &\n"
                << "  echo $! >> '" << restarted.string() << "'\n"
                << "fi\n"
                << "exit 0\n";
        // Closed before anything can run it: the text must be flushed, and Linux refuses to
        // execute a file still open for writing.
        handler.close();
        fs::permissions(bin / "xdg-open", fs::perms::owner_all, fs::perm_options::add);
    }

    std::string display;
    {
        // The start-up waits are for a loaded machine: there a busy openbox takes seconds to
        // manage a window, so its probe window stays mapped until it does.
        child server = x11_test::start_xvfb(s.width, s.height, 60s, display);
        std::cerr << "road \"" << s.name << "\": display " << display << ", folder " << result.folder.string()
                  << std::endl;
        // Home and XDG folders lie inside the road's folder, so the user's own settings are
        // neither read nor changed. The last entry makes Qt use X11 even in a Wayland session.
        const std::vector<std::string> env{"DISPLAY=" + display, "HOME=" + (result.folder / "home").string(),
                                           "XDG_CONFIG_HOME=" + (result.folder / "home" / ".config").string(),
                                           "XDG_CACHE_HOME=" + (result.folder / "home" / ".cache").string(),
                                           "QT_QPA_PLATFORM=xcb"};
        child manager(child::options{{"/usr/bin/openbox", "--sm-disable"}, {}, env, false, true});
        if (!eventually([&] { return manager_ready(display, 20s); }, 60s)) throw std::runtime_error("openbox did not start");
        child game_process(child::options{
            {exe.string(), "--scenario", o.scenario_file, "--journal", journal.string(), "--state", state.string()},
            {},
            env,
            false,
            false});
        const bool game_up = eventually([&] { return journal_holds(journal, "game_started"); }, 60s);
        if (!game_up) throw std::runtime_error("the practice game did not start");
        std::this_thread::sleep_for(500ms);
        // Gives games of other tests up to a minute to end. This is checked once, before the
        // engine starts.
        if (!eventually([&] { return other_games(game_process.pid()).empty(); }, 60s)) {
            throw std::runtime_error("another program named ArkAscended.exe keeps running beside the road's game");
        }

        std::optional<child> steam;
        std::vector<std::string> engine_env = env;
        if (o.steam) {
            steam.emplace(child::options{{(bin / "steam").string(), "infinity"}, {}, env, false, true});
            const char* path = std::getenv("PATH");
            // The road's bin folder comes first, so its xdg-open is found ahead of the system's.
            engine_env.push_back("PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin"));
        }
        // Declared after the display, manager and game, so on an exception it is destroyed before
        // them. On the normal path leave() has already run below and runs again here, so it must
        // bear a second call.
        const owner_leaver leaver{o.owner};
        std::optional<child> engine;
        pid_t engine_pid = 0;
        if (o.owner != nullptr) {
            engine_pid = o.owner->start(display, engine_env, bot);
        } else {
            // env -C changes folder and then replaces itself with the engine, so the child's PID
            // is the engine's own, as the signals and samples need.
            engine.emplace(child::options{{"/usr/bin/env", "-C", bot.string(), QUORVEL_PROGRAM}, {}, engine_env, true, false});
            engine_pid = engine->pid();
        }
        const auto engine_running = [&] { return engine ? engine->running() : engine_pid > 0 && process_alive(engine_pid); };
        const auto started = std::chrono::steady_clock::now();
        {
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            ::localtime_r(&now, &local);
            // Seconds since local midnight: 14:30:05 gives 52205.
            result.engine_started_clock = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
        }
        // Only the limit is stretched for load: a limit of 180 s gives 360 s, and a play_for of
        // 600 s on top gives 960 s.
        const auto deadline = started + o.limit * load_allowance + o.play_for;
        auto next_sample = started;
        json counted_so_far = json::object();
        while (std::chrono::steady_clock::now() < deadline && engine_running()) {
            const auto now = std::chrono::steady_clock::now();
            if (o.play_for.count() > 0 && now >= next_sample) {
                next_sample = now + 5s;
                const double seconds = std::chrono::duration<double>(now - started).count();
                if (auto sample = sample_of(engine_pid, seconds)) result.samples.push_back(*sample);
            }
            // With an owner, done() alone finishes the road. Output, snapshot and counted stay
            // empty, and watch, task and runs are not consulted.
            if (o.owner != nullptr) {
                if (o.owner->done()) {
                    result.finished = true;
                    break;
                }
                continue;
            }
            const std::string line = engine->read_line(1000ms);
            if (!line.empty()) result.output.push_back(line);
            // The prefix is 12 characters long. Broken JSON parses to a discarded value instead of
            // throwing, so the line is kept as output but not as a snapshot.
            const json snapshot = line.rfind("STATUS_JSON:", 0) == 0 ? json::parse(line.substr(12), nullptr, false) : json();
            if (snapshot.is_object()) result.snapshot = snapshot;
            // The watch is also called with an empty line, and it sees a status line after the
            // snapshot was stored.
            if (o.watch && o.watch(line)) {
                ::kill(engine_pid, SIGSTOP);
                result.finished = true;
                break;
            }
            if (!snapshot.is_object()) continue;
            const auto counts = snapshot.value("counts", json::object());
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            for (auto it = counts.begin(); it != counts.end(); ++it) {
                const int before = counted_so_far.value(it.key(), 0);
                // One entry for each new run: a count going from 1 to 3 adds two, both at the time
                // this snapshot was read. A count that falls adds none.
                for (int run = before; run < it.value().get<int>(); ++run) result.counted.emplace_back(seconds, it.key());
            }
            counted_so_far = counts;
            const bool counted = o.play_for.count() > 0 ? std::chrono::steady_clock::now() >= started + o.play_for
                                                         : counts.contains(o.task) && counts[o.task].get<int>() >= o.runs;
            // A null or absent "running" means no task is under way. A task still going when
            // play_for is over is therefore let finish, within the deadline.
            if (counted && snapshot.value("running", json()).is_null()) {
                // Held still at once, so no next task starts before the checks.
                ::kill(engine_pid, SIGSTOP);
                result.finished = true;
                break;
            }
        }
        if (o.owner != nullptr && result.finished) {
            o.owner->stop();
            // Must be read before the kill below, so that it tells whether the owner's own stop
            // ended the engine.
            result.engine_ended = !process_alive(engine_pid);
        }
        std::this_thread::sleep_for(300ms);
        // Asked before the engine is killed and while the display is still up, so it shows the
        // keys as the engine left them.
        result.keys_held = any_key_down(display);
        if (engine_running()) {
            ::kill(engine_pid, SIGKILL);
            ::kill(engine_pid, SIGCONT);
        }
        if (engine) engine->wait(5000ms);
        if (o.owner != nullptr) o.owner->leave();
        game_process.stop();
        // A game started again by the link handler is no child of ours: ended by its PID.
        std::ifstream pids(restarted);
        // Without a restart the file does not exist and the loop is skipped.
        for (pid_t pid = 0; pids >> pid;) {
            if (pid > 0 && ::kill(pid, SIGTERM) == 0) {
                // Signal 0 only probes whether the PID still exists; the game gets 3 s to end by
                // itself before SIGKILL.
                eventually([pid] { return ::kill(pid, 0) != 0; }, 3000ms);
                ::kill(pid, SIGKILL);
            }
        }
        // The display server goes last, since the others are its clients.
        if (steam) steam->stop();
        manager.stop();
        server.stop();
    }
    if (!result.samples.empty()) {
        std::ofstream samples(result.folder / "engine_samples.csv");
        samples << "seconds,resident_kb,cpu_seconds\n";
        for (const auto& e : result.samples) samples << e.seconds << ',' << e.resident_kb << ',' << e.cpu_seconds << '\n';
    }
    // Read only now that the games have been ended, so no more lines are being added.
    result.journal = read_journal(journal);
    std::ifstream state_in(state);
    // A missing or half-written state gives a discarded value, not an exception.
    result.state = json::parse(state_in, nullptr, false);
    result.log = read_text(bot / "source" / "logs" / "logs.txt");
    std::error_code ec;
    // With ec, a missing screenshots folder leaves the list empty. The names come in no fixed
    // order.
    for (const auto& shot : fs::directory_iterator(bot / "source" / "logs" / "screenshots", ec)) {
        result.screenshots.push_back(shot.path().filename().string());
    }
    return result;
}

}  // namespace practice
