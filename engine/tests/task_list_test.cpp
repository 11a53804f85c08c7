#include "common/testing/read_cases.hpp"
#include "engine_test_support.hpp"
#include "source/ASA/player/player_state.hpp"

namespace engine_test {
namespace {

namespace stations = source::dudez_bot::stations;
namespace task_manager = source::task_manager;

struct end_of_test {};

class task_list_test : public engine_test {
protected:
    void use_settings(const common::json& changes) { source::settings::install(settings_with(changes)); }

    static std::vector<std::string> names(const std::vector<task_manager::task_ref>& tasks) {
        std::vector<std::string> result;
        for (const auto& t : tasks) result.push_back(t->name);
        return result;
    }
    template <class T>
    static std::vector<const T*> of_type(const std::vector<task_manager::task_ref>& tasks) {
        std::vector<const T*> found;
        for (const auto& t : tasks) {
            if (const auto* typed = dynamic_cast<const T*>(t.get())) found.push_back(typed);
        }
        return found;
    }
    std::string build_error() {
        try {
            task_manager::build_task_list();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "built";
    }
    // Ends the endless loop once the clock passes the time.
    void end_loop_after(double seconds) {
        desk->after(seconds, [](platform::fake::desktop&) { throw end_of_test{}; });
    }
};

TEST_F(task_list_test, feeding_records_are_grouped_into_rooms_by_teleporter) {
    write_file("json_files/dudez.json", R"([
        {"name": "A", "teleporter": "T1", "side": "right", "resource_type": "element", "berry_station": "b1"},
        {"name": "B", "teleporter": "T2", "side": "right", "resource_type": "element"},
        {"name": "C", "teleporter": "T1", "side": "left", "resource_type": "element", "berry_station": "b2"}
    ])");
    const auto tasks = task_manager::build_task_list();
    const auto dudez = of_type<stations::dudez_station>(tasks);
    ASSERT_EQ(dudez.size(), 1u);
    EXPECT_EQ(dudez[0]->name, "A+C+B");
    EXPECT_EQ(dudez[0]->rooms, (std::vector<stations::room>{{"T1", {"right", "left"}, "b1"}, {"T2", {"right"}, "berries"}}));
    EXPECT_EQ(dudez[0]->get_priority_level(), 3);
    EXPECT_EQ(dudez[0]->get_requeue_delay(), 7200);
}

TEST_F(task_list_test, collection_records_in_any_letter_case_become_their_own_tasks) {
    write_file("json_files/dudez.json", R"([
        {"name": "snail one", "teleporter": "S1", "side": "left", "resource_type": "COLLECT", "depo_tp": "depo"},
        {"name": "phoenix", "teleporter": "S2", "side": "right", "resource_type": "Collect", "depo_tp": "depo 2"}
    ])");
    const auto tasks = task_manager::build_task_list();
    EXPECT_EQ(names(tasks), (std::vector<std::string>{"snail one", "phoenix", "render bed"}));
    const auto snails = of_type<stations::snail_pheonix>(tasks);
    ASSERT_EQ(snails.size(), 2u);
    EXPECT_EQ(snails[0]->teleporter_name, "S1");
    EXPECT_EQ(snails[0]->direction, "left");
    EXPECT_EQ(snails[1]->depo_tp, "depo 2");
    EXPECT_EQ(snails[1]->get_priority_level(), 4);
    EXPECT_EQ(snails[1]->get_requeue_delay(), 13200);
}

TEST_F(task_list_test, tasks_come_in_list_order_with_render_last) {
    use_settings({{"industry_electronics_enabled", true}});
    write_file("json_files/pego.json", R"([{"name": "p1", "teleporter": "P1", "delay": 1800}])");
    write_file("json_files/dudez.json", R"([
        {"name": "A", "teleporter": "T1", "side": "right", "resource_type": "element"},
        {"name": "snail", "teleporter": "S", "side": "left", "resource_type": "collect", "depo_tp": "d"}
    ])");
    EXPECT_EQ(names(task_manager::build_task_list()),
              (std::vector<std::string>{"p1", "snail", "A", "industry", "render bed"}));
}

TEST_F(task_list_test, pegos_are_separate_or_combined) {
    write_file("json_files/pego.json", R"([
        {"name": "p1", "teleporter": "P1", "delay": 1800},
        {"name": "p2", "teleporter": "P2", "delay": 900.0}
    ])");
    auto tasks = task_manager::build_task_list();
    const auto separate = of_type<stations::pego_station>(tasks);
    ASSERT_EQ(separate.size(), 2u);
    EXPECT_EQ(separate[0]->teleporter_name, "P1");
    EXPECT_EQ(separate[0]->get_requeue_delay(), 1800);
    EXPECT_EQ(separate[1]->get_requeue_delay(), 900);
    EXPECT_EQ(separate[1]->get_priority_level(), 2);

    use_settings({{"pego_combined", true}, {"pego_visit_delay", 600}});
    write_file("json_files/pego.json", R"([{"name": "p1", "teleporter": "P1"}, {"name": "p2", "teleporter": "P2"}])");
    tasks = task_manager::build_task_list();
    const auto combined = of_type<stations::combined_pego_station>(tasks);
    ASSERT_EQ(combined.size(), 1u);
    EXPECT_EQ(combined[0]->name, "p1+p2");
    EXPECT_EQ(combined[0]->teleporters, (std::vector<std::string>{"P1", "P2"}));
    EXPECT_EQ(combined[0]->get_requeue_delay(), 600);

    write_file("json_files/pego.json", "[]");
    EXPECT_EQ(names(task_manager::build_task_list()), std::vector<std::string>{"render bed"});
}

TEST_F(task_list_test, a_pego_without_a_usable_delay_is_skipped_with_a_warning) {
    write_file("json_files/pego.json", R"([
        {"name": "zero", "teleporter": "P", "delay": 0},
        {"name": "negative", "teleporter": "P", "delay": -5},
        {"name": "fraction", "teleporter": "P", "delay": 12.5},
        {"name": "text", "teleporter": "P", "delay": "1800"},
        {"name": "absent", "teleporter": "P"},
        {"name": "good", "teleporter": "P", "delay": 1800}
    ])");
    EXPECT_EQ(names(task_manager::build_task_list()), (std::vector<std::string>{"good", "render bed"}));
    const auto warnings = messages_at(logs::WARNING_LEVEL);
    ASSERT_EQ(warnings.size(), 5u);
    EXPECT_EQ(warnings[0], "json_files/pego.json record 1 (\"zero\") skipped: its \"delay\" must be a positive whole "
                           "number of seconds");
    EXPECT_NE(warnings[4].find("(\"absent\")"), std::string::npos);
}

TEST_F(task_list_test, a_pego_delay_above_2_to_the_31_seconds_is_skipped_with_a_warning) {
    write_file("json_files/pego.json", R"([
        {"name": "huge", "teleporter": "P", "delay": 1e300},
        {"name": "just above", "teleporter": "P", "delay": 2147483649},
        {"name": "at the limit", "teleporter": "P", "delay": 2147483648}
    ])");
    const auto tasks = task_manager::build_task_list();
    EXPECT_EQ(names(tasks), (std::vector<std::string>{"at the limit", "render bed"}));
    EXPECT_EQ(tasks[0]->get_requeue_delay(), 2147483648.0);
    EXPECT_EQ(messages_at(logs::WARNING_LEVEL),
              (std::vector<std::string>{
                  "json_files/pego.json record 1 (\"huge\") skipped: its \"delay\" must be at most 2147483648 seconds",
                  "json_files/pego.json record 2 (\"just above\") skipped: its \"delay\" must be at most 2147483648 "
                  "seconds"}));
}

TEST_F(task_list_test, a_collection_record_without_depo_tp_is_skipped_with_a_warning) {
    write_file("json_files/dudez.json", R"([
        {"name": "no depo", "teleporter": "S", "side": "left", "resource_type": "collect"},
        {"name": "A", "teleporter": "T1", "side": "right", "resource_type": "element"}
    ])");
    EXPECT_EQ(names(task_manager::build_task_list()), (std::vector<std::string>{"A", "render bed"}));
    const auto warnings = messages_at(logs::WARNING_LEVEL);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("json_files/dudez.json record 1 (\"no depo\") skipped"), std::string::npos);
}

TEST_F(task_list_test, a_record_without_a_required_key_ends_the_build_naming_it) {
    struct key_case {
        const char* file;
        const char* content;
        const char* key;
    };
    const std::vector<key_case> cases{
        {"json_files/pego.json", R"([{"teleporter": "P", "delay": 60}])", "\"name\""},
        {"json_files/pego.json", R"([{"name": "p", "delay": 60}])", "\"teleporter\""},
        {"json_files/dudez.json", R"([{"name": "A", "teleporter": "T", "resource_type": "x"}])", "\"side\""},
        {"json_files/dudez.json", R"([{"name": "A", "teleporter": "T", "side": "left"}])", "\"resource_type\""},
    };
    for (const auto& c : cases) {
        std::error_code ec;
        fs::remove("json_files/pego.json", ec);
        fs::remove("json_files/dudez.json", ec);
        write_file(c.file, c.content);
        const std::string error = build_error();
        EXPECT_NE(error.find(c.key), std::string::npos) << error;
        EXPECT_NE(error.find(c.file), std::string::npos) << error;
    }
}

TEST_F(task_list_test, files_of_the_wrong_shape_end_the_build) {
    const std::vector<std::string> bad{R"({"name": "A"})", R"(["A"])", R"(42)",
                                       R"([{"name": "A", "teleporter": "T", "side": "left", "resource_type": 3}])"};
    for (const auto& text : bad) {
        write_file("json_files/dudez.json", text);
        EXPECT_NE(build_error(), "built") << text;
    }
    for (const auto& nothing : {"{}", "\"\"", "null"}) {
        write_file("json_files/dudez.json", nothing);
        EXPECT_EQ(build_error(), "built") << nothing;
    }
}

TEST_F(task_list_test, missing_empty_and_malformed_files_count_as_no_records) {
    write_file("json_files/dudez.json", "  \r\n\t ");
    write_file("json_files/pego.json", "[{\"name\": ");
    EXPECT_EQ(names(task_manager::build_task_list()), std::vector<std::string>{"render bed"});
    EXPECT_EQ(messages_at(logs::WARNING_LEVEL),
              std::vector<std::string>{"warning: json_files/dudez.json is empty no tasks added."});
    ASSERT_EQ(stdout_lines().size(), 1u);
    EXPECT_EQ(stdout_lines()[0].rfind("error loading JSON from json_files/pego.json: ", 0), 0u) << stdout_lines()[0];

    printed.clear();
    fs::remove("json_files/pego.json");
    task_manager::build_task_list();
    EXPECT_EQ(stdout_lines(),
              std::vector<std::string>{"error loading JSON from json_files/pego.json: the file does not exist"});
}

TEST_F(task_list_test, the_loader_over_every_read_outcome) {
    const bool bits_bind = common::testing::permission_bits_bind();
    const std::string file = "json_files/cases/data.json";
    for (const auto& c : common::testing::read_cases()) {
        if (c.needs_permission_bits && !bits_bind) continue;
        SCOPED_TRACE(c.name);
        fs::create_directories("json_files/cases");
        c.lay_out(file);
        printed.clear();
        logs::clear_captured_records();
        const auto outcome = c.outcome(common::white_space::unicode);
        if (outcome == common::read_outcome::unreadable) {
            // A folder, an unreadable file, bytes that are not UTF-8: no line, the caller fails.
            try {
                task_manager::load_resolution_data(file);
                ADD_FAILURE() << "loaded";
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
            }
            EXPECT_TRUE(stdout_lines().empty());
        } else {
            const common::json loaded = task_manager::load_resolution_data(file);
            const auto warnings = messages_at(logs::WARNING_LEVEL);
            const auto lines = stdout_lines();
            switch (outcome) {
                case common::read_outcome::document:
                    EXPECT_EQ(loaded, c.document);
                    EXPECT_TRUE(lines.empty() && warnings.empty());
                    break;
                case common::read_outcome::blank:
                    EXPECT_EQ(loaded, common::json::array());
                    EXPECT_EQ(warnings, std::vector<std::string>{"warning: " + file + " is empty no tasks added."});
                    EXPECT_TRUE(lines.empty());
                    break;
                default:  // missing, malformed
                    EXPECT_EQ(loaded, common::json::array());
                    ASSERT_EQ(lines.size(), 1u);
                    EXPECT_TRUE(lines[0].starts_with("error loading JSON from " + file + ": ")) << lines[0];
                    EXPECT_TRUE(warnings.empty());
            }
        }
        common::testing::clear_case(file);
    }
}

TEST_F(task_list_test, a_station_file_that_is_not_utf8_ends_the_build_and_queues_nothing) {
    write_file("json_files/pego.json", R"([{"name": "p1", "teleporter": "P1", "delay": 1800}])");
    write_file("json_files/dudez.json", "[{\"name\": \"caf\xE9\"}]");
    try {
        task_manager::main();
        ADD_FAILURE() << "built";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("json_files/dudez.json"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("UTF-8"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(task_manager::started());
    EXPECT_TRUE(task_manager::task_scheduler::instance().waiting_queue.is_empty());
    for (const auto& line : stdout_lines()) EXPECT_FALSE(line.starts_with("error loading JSON from")) << line;

    // The claim was given back: once the file is fixed a new start builds.
    write_file("json_files/dudez.json", "[]");
    end_loop_after(30);
    EXPECT_THROW(task_manager::main(), end_of_test);
    EXPECT_TRUE(task_manager::started());
}

TEST_F(task_list_test, pego_off_does_not_open_the_pego_file) {
    use_settings({{"pego_enabled", false}});
    write_file("json_files/pego.json", "not json");
    write_file("json_files/dudez.json", "[]");
    EXPECT_EQ(names(task_manager::build_task_list()), std::vector<std::string>{"render bed"});
    EXPECT_TRUE(stdout_lines().empty());
    EXPECT_EQ(messages_at(logs::INFO_LEVEL),
              std::vector<std::string>{"pego_enabled is off - no pego tasks scheduled this run"});
}

TEST_F(task_list_test, any_industry_toggle_adds_one_industry_task) {
    write_file("json_files/dudez.json", "[]");
    write_file("json_files/pego.json", "[]");
    EXPECT_EQ(names(task_manager::build_task_list()), std::vector<std::string>{"render bed"});
    for (const char* toggle : {"polymer_enabled", "industry_cement_enabled", "industry_element_enabled",
                               "industry_element_shard_enabled", "industry_electronics_enabled",
                               "industry_tek_ceiling_enabled"}) {
        use_settings({{toggle, true}});
        const auto tasks = task_manager::build_task_list();
        EXPECT_EQ(names(tasks), (std::vector<std::string>{"industry", "render bed"})) << toggle;
        EXPECT_EQ(tasks[0]->get_priority_level(), 4);
        EXPECT_EQ(tasks[0]->get_requeue_delay(), 2700);
    }
}

TEST_F(task_list_test, the_render_task_is_named_after_the_bed_when_built) {
    use_settings({{"bed_spawn", "pod one"}});
    write_file("json_files/dudez.json", "[]");
    write_file("json_files/pego.json", "[]");
    const auto tasks = task_manager::build_task_list();
    use_settings({{"bed_spawn", "pod two"}});
    EXPECT_EQ(tasks.back()->name, "pod one");
    EXPECT_EQ(tasks.back()->get_priority_level(), 8);
    EXPECT_EQ(tasks.back()->get_requeue_delay(), 90);
}

TEST_F(task_list_test, y_trap_on_without_stations_warns) {
    use_settings({{"y_trap_enabled", true}, {"singleplayer", true}});
    write_file("json_files/dudez.json", "[]");
    write_file("json_files/pego.json", "[]");
    task_manager::build_task_list();
    EXPECT_EQ(stdout_lines(), std::vector<std::string>{"error loading JSON from json_files/y_trap_stations_singleplayer.json: "
                                                       "the file does not exist"});
    EXPECT_EQ(messages_at(logs::WARNING_LEVEL),
              std::vector<std::string>{"y_trap_enabled is on but no Y-TRAP stations are configured - the berry-refill "
                                       "step will do nothing this round"});

    logs::clear_captured_records();
    write_file("json_files/y_trap_stations_singleplayer.json", R"([{"name": "y1"}])");
    task_manager::build_task_list();
    EXPECT_TRUE(messages_at(logs::WARNING_LEVEL).empty());
}

TEST_F(task_list_test, main_waits_syncs_queues_and_runs) {
    use_settings({{"lag_offset", 1.5}});
    write_file("json_files/pego.json", R"([{"name": "p1", "teleporter": "P1", "delay": 1800}])");
    write_file("json_files/dudez.json", "[]");
    double synced_at = 0;
    source::core_seams::set_get_yaw_pitch([&] {
        synced_at = desk->now();
        return std::pair<std::string, std::string>{"-36.85", "0.0"};
    });
    const double start = desk->now();
    end_loop_after(60);
    EXPECT_THROW(task_manager::main(), end_of_test);
    EXPECT_NEAR(synced_at - start, 3.0, 1e-9);
    EXPECT_TRUE(task_manager::started());
    EXPECT_EQ(task_manager::scheduler(), &task_manager::task_scheduler::instance());
    const auto lines = stdout_lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "أُضيفت مهمة p1 لقائمة الانتظار");
    EXPECT_EQ(lines[1], "أُضيفت مهمة render bed لقائمة الانتظار");
    const auto infos = messages_at(logs::INFO_LEVEL);
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(infos[0], "scheduler now running");
    EXPECT_EQ(task_manager::scheduler()->run_counts,
              (task_manager::run_count_list{{"p1", 1}, {"render bed", 1}}));
}

TEST_F(task_list_test, a_failed_camera_sync_is_a_warning) {
    write_file("json_files/dudez.json", "[]");
    write_file("json_files/pego.json", "[]");
    source::core_seams::set_get_yaw_pitch([]() -> std::pair<std::string, std::string> {
        throw std::runtime_error("no position line was read");
    });
    end_loop_after(30);
    EXPECT_THROW(task_manager::main(), end_of_test);
    const auto warnings = messages_at(logs::WARNING_LEVEL);
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings[0], "could not sync initial yaw/pitch from a live console read: no position line was read");
}

TEST_F(task_list_test, a_runaway_recovery_in_the_camera_sync_ends_the_build) {
    write_file("json_files/pego.json", R"([{"name": "p1", "teleporter": "P1", "delay": 1800}])");
    write_file("json_files/dudez.json", "[]");
    source::core_seams::set_get_yaw_pitch([]() -> std::pair<std::string, std::string> {
        throw source::ASA::player::player_state::recovery_depth_error("recovery nested 9 deep");
    });
    EXPECT_THROW(task_manager::main(), source::ASA::player::player_state::recovery_depth_error);
    EXPECT_FALSE(task_manager::started());
    EXPECT_TRUE(task_manager::task_scheduler::instance().waiting_queue.is_empty());
    EXPECT_TRUE(stdout_lines().empty());  // no task was added
    for (const auto& warning : messages_at(logs::WARNING_LEVEL)) {
        EXPECT_FALSE(warning.starts_with("could not sync initial yaw/pitch")) << warning;
    }

    // The start claim was given back.
    source::core_seams::set_get_yaw_pitch([] { return std::pair<std::string, std::string>{"0.0", "0.0"}; });
    end_loop_after(30);
    EXPECT_THROW(task_manager::main(), end_of_test);
    EXPECT_TRUE(task_manager::started());
}

TEST_F(task_list_test, a_second_start_during_the_wait_is_refused) {
    write_file("json_files/dudez.json", "[]");
    write_file("json_files/pego.json", "[]");
    bool second_returned = false;
    desk->after(1, [&](platform::fake::desktop&) {
        task_manager::main();
        second_returned = true;
    });
    end_loop_after(30);
    EXPECT_THROW(task_manager::main(), end_of_test);
    EXPECT_TRUE(second_returned);
    const auto warnings = messages_at(logs::WARNING_LEVEL);
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), "scheduler already running, ignoring duplicate start request"),
              warnings.end());
    // one render task only
    EXPECT_EQ(task_manager::scheduler()->run_counts, (task_manager::run_count_list{{"render bed", 1}}));
}

TEST_F(task_list_test, a_failed_build_queues_nothing_and_a_retry_builds_once) {
    write_file("json_files/pego.json", R"([{"name": "p1", "teleporter": "P1", "delay": 1800}])");
    write_file("json_files/dudez.json", R"([{"name": "A", "teleporter": "T1", "resource_type": "element"}])");
    EXPECT_THROW(task_manager::main(), std::runtime_error);
    EXPECT_FALSE(task_manager::started());
    auto& scheduler = task_manager::task_scheduler::instance();
    EXPECT_TRUE(scheduler.waiting_queue.is_empty());

    write_file("json_files/dudez.json", R"([{"name": "A", "teleporter": "T1", "side": "left", "resource_type": "x"}])");
    printed.clear();
    end_loop_after(30);
    EXPECT_THROW(task_manager::main(), end_of_test);
    EXPECT_EQ(stdout_lines()[0], "أُضيفت مهمة p1 لقائمة الانتظار");
    EXPECT_EQ(scheduler.run_counts, (task_manager::run_count_list{{"p1", 1}, {"A", 1}, {"render bed", 1}}));
}

}  // namespace
}  // namespace engine_test
