/*
 * Gives the engine's tests one base fixture and small helpers for settings, files and scheduler
 * tasks. SetUp puts the fake platform in place, moves into a new temporary folder, redirects
 * printed lines into a list and then installs default settings; TearDown undoes the shared parts
 * and leaves the folder before deleting it. Tests act through the engine and afterwards read the
 * files, the printed lines or the captured records. A fixture that derives from this one has to
 * call the base SetUp before its own steps and the base TearDown after them.
 */
#pragma once
// A fresh fake desktop, an empty bot folder as the working directory, captured standard
// output and log records, and the engine's process-wide state put back after each test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/json_store.hpp"
#include "platform/clock.hpp"
#include "platform/fake.hpp"
#include "source/console_output.hpp"
#include "source/core_seams.hpp"
#include "source/dudez_bot/stations.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/settings.hpp"
#include "source/task_manager.hpp"

namespace engine_test {

namespace fs = std::filesystem;
namespace logs = source::logs::dudezlogs;

// Keeps the stream and the flush request beside the text, so a test can check where a line went
// and whether it was pushed out at once.
struct printed_line {
    source::console_output::stream stream;
    std::string text;
    bool flushed;
};

// Every key the settings file must hold, with the values the launcher writes by default.
inline common::json required_settings() {
    // Parsed anew on each call, so a caller may change its copy without touching another test's.
    return common::json::parse(R"({
        "screen_resolution": "1440", "base_path": "C:/placeholder", "lag_offset": 1.0,
        "iguanadon": "iguanadon", "drop_off": "drop off", "bed_spawn": "render bed",
        "berry_station": "berries", "grindables": "grinder", "berry_type": "Mejoberry",
        "station_yaw": 0, "render_pushout": 90, "external_berry": false, "height_ele": 3,
        "height_grind": 2, "command_prefix": "!", "singleplayer": false, "server_number": "2154",
        "seeds_230": false, "side_crop_plot": false, "y_trap_bot": false,
        "log_channel_dudez": "", "log_active_queue": "", "log_wait_queue": "",
        "discord_api_key": ""
    })");
}

inline source::settings::record settings_with(const common::json& changes = common::json::object()) {
    common::json document = required_settings();
    // Replaces or adds whole top-level keys: {"lag_offset": 2.0} changes that one value and leaves
    // the rest, while a nested object would be replaced and not merged.
    for (const auto& [key, value] : changes.items()) document[key] = value;
    return source::settings::from_document(document);
}

inline std::string read_file(const fs::path& path) {
    // Binary mode keeps CR LF as it is on disk, which the log tests compare exactly. A file that
    // cannot be opened reads as empty text.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_file(const fs::path& path, const std::string& text) {
    // Missing folders are made first; a bare file name has no parent, so there is nothing to make
    // for it.
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    // Replaces earlier content, and binary mode writes line ends just as the test gives them.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A task for the scheduler whose visit is a callback.
class test_task : public source::dudez_bot::stations::base_task {
public:
    test_task(std::string task_name, int priority, double delay, std::function<void()> visit = {})
        : priority_(priority), delay_(delay), visit_(std::move(visit)) {
        // The name belongs to the base class, so it cannot be set in the initialiser list.
        name = std::move(task_name);
    }
    void execute() override {
        // Counted before the callback, so a visit that throws still counts as a run and the
        // callback sees its own run included.
        ++runs;
        if (visit_) visit_();
    }
    int get_priority_level() const override { return priority_; }
    double get_requeue_delay() const override { return delay_; }

    int runs = 0;

private:
    int priority_;
    double delay_;
    std::function<void()> visit_;
};

class engine_test : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake goes in before anything else, so that the later steps already run against it.
        // The fixture only points to the desktop and does not delete it.
        desk = &platform::fake::install();
        std::random_device random;
        // Two random numbers in the name keep test processes running side by side out of each
        // other's folders.
        folder = fs::temp_directory_path() / ("quorvel-test-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(folder / "json_files");
        // Loading the log fails without this folder, so it is made ahead of every test.
        fs::create_directories(folder / "source" / "logs");
        previous_folder = fs::current_path();
        // From here on the engine's relative paths, such as those under json_files, land in the
        // temporary folder.
        fs::current_path(folder);
        // The sink refers to this fixture, so TearDown has to clear it before the list of lines
        // goes away.
        source::console_output::set_line_sink([this](source::console_output::stream which, const std::string& line,
                                                     bool flush) { printed.push_back({which, line, flush}); });
        logs::restore_initial_configuration();
        // Captured records are kept for the whole process; clearing them keeps messages_at to this
        // test's own.
        logs::clear_captured_records();
        source::task_manager::testing::forget_start();
        // An empty function takes away any replacement a test has set.
        source::core_seams::set_wait_for_game_window({});
        // The core's tests have no game console: its first camera read finds nothing.
        source::core_seams::set_get_yaw_pitch([]() -> std::pair<std::string, std::string> {
            throw std::runtime_error("no position line was read");
        });
        source::settings::install(settings_with());
    }

    void TearDown() override {
        source::core_seams::set_wait_for_game_window({});
        source::core_seams::set_get_yaw_pitch({});
        source::task_manager::testing::forget_start();
        logs::restore_initial_configuration();
        source::console_output::set_line_sink({});
        // The working directory moves out first, because Windows will not delete a folder that a
        // process is working in.
        fs::current_path(previous_folder);
        std::error_code ec;
        // The error code keeps a file that cannot be deleted from throwing out of TearDown; the
        // result is ignored.
        fs::remove_all(folder, ec);
    }

    std::vector<std::string> stdout_lines() const {
        std::vector<std::string> lines;
        for (const auto& line : printed) {
            if (line.stream == source::console_output::stream::out) lines.push_back(line.text);
        }
        return lines;
    }

    std::vector<std::string> stderr_lines() const {
        std::vector<std::string> lines;
        for (const auto& line : printed) {
            if (line.stream == source::console_output::stream::err) lines.push_back(line.text);
        }
        return lines;
    }

    std::vector<std::string> messages_at(int level) const {
        std::vector<std::string> messages;
        for (const auto& record : logs::captured_records()) {
            // An exact level and not a minimum: asking for the info level leaves out warnings and
            // errors.
            if (record.level == level) messages.push_back(record.message);
        }
        return messages;
    }

    platform::fake::desktop* desk = nullptr;
    fs::path folder;
    fs::path previous_folder;
    std::vector<printed_line> printed;
};

}  // namespace engine_test
