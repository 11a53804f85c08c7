/*
 * Pins down how the scheduler moves a task from the waiting queue, ordered by due time, to the
 * active queue, ordered by priority, runs it and puts it back with a new due time. The tests add
 * scripted tasks, drive passes with run_once and then read the queues, run counts, log records and
 * printed lines. Time comes from the simulated desktop behind desk, so hours of delay cost
 * nothing. A task body can advance that clock, add tasks or throw, which stages overruns, late
 * arrivals and failures.
 */
#include "engine_test_support.hpp"

namespace engine_test {
namespace {

using source::task_manager::task_scheduler;
namespace stations = source::dudez_bot::stations;

constexpr const char* ADDED_PREFIX = "أُضيفت مهمة ";

class task_scheduler_test : public engine_test {
protected:
    std::shared_ptr<test_task> task(const std::string& name, int priority, double delay,
                                    std::function<void()> visit = {}) {
        return std::make_shared<test_task>(name, priority, delay, std::move(visit));
    }
    // Relies on the scheduler announcing a task at INFO level when it starts. A task that runs
    // twice in a row is announced once, so this shows the order of changes, not a count of runs.
    std::vector<std::string> run_order() {
        std::vector<std::string> names;
        for (const auto& m : messages_at(logs::INFO_LEVEL)) names.push_back(m);
        return names;
    }
    // The names in the order the active queue gives them up.
    std::vector<std::string> active_names() {
        std::vector<std::string> names;
        for (const auto& e : source::task_manager::in_queue_order(scheduler.active_queue.queue)) {
            names.push_back(e.task->name);
        }
        return names;
    }
    // Searches the waiting queue alone and returns the first match: a task that sits in the active
    // queue or was dropped gives nullopt.
    std::optional<double> due_time_of(const std::string& name) {
        for (const auto& e : scheduler.waiting_queue.queue) {
            if (e.task->name == name) return e.execution_time;
        }
        return std::nullopt;
    }

    task_scheduler scheduler;
};

TEST_F(task_scheduler_test, queues_give_their_smallest_entry_and_never_compare_tasks) {
    source::task_manager::priority_queue_exc waiting;
    EXPECT_TRUE(waiting.is_empty());
    EXPECT_FALSE(waiting.pop().has_value());
    EXPECT_FALSE(waiting.peek().has_value());
    auto a = task("a", 2, 10);
    auto b = task("b", 2, 10);
    // Entries receive push counts 0, 1 and 2 in the order they are added. Time 50 leaves first
    // although it was added second; the two at time 100 tie and leave as 0, then 2.
    waiting.add(a, 2, 100);
    waiting.add(b, 1, 50);
    waiting.add(a, 2, 100);  // equal time, a different push count
    EXPECT_EQ(waiting.peek()->task->name, "b");
    EXPECT_EQ(waiting.pop()->push_count, 1);
    const auto first = waiting.pop();
    const auto second = waiting.pop();
    EXPECT_EQ(first->push_count, 0);
    EXPECT_EQ(second->push_count, 2);
    EXPECT_TRUE(waiting.is_empty());

    source::task_manager::priority_queue_prio active;
    // Here priority outranks time: the entry with priority 1 is added last and has time 99, yet it
    // leaves before the two with priority 3 and time 10.
    active.add(a, 3, 10);
    active.add(b, 3, 10);  // same priority and time: push count decides
    active.add(b, 1, 99);
    EXPECT_EQ(active.pop()->priority, 1);
    EXPECT_EQ(active.pop()->task->name, "a");
    EXPECT_EQ(active.pop()->task->name, "b");

    // fields equal in all three places: both still leave
    source::task_manager::priority_queue_prio same;
    // Written straight into the storage, because add numbers its entries and the push count would
    // then break the tie.
    same.queue.push_back({1, 5, 0, a});
    same.queue.push_back({1, 5, 0, b});
    EXPECT_TRUE(same.pop().has_value());
    EXPECT_TRUE(same.pop().has_value());
    EXPECT_TRUE(same.is_empty());
}

TEST_F(task_scheduler_test, the_process_has_one_scheduler) {
    auto& first = task_scheduler::instance();
    first.add_task(task("kept", 2, 60));
    auto& second = task_scheduler::instance();
    EXPECT_EQ(&first, &second);
    EXPECT_FALSE(second.waiting_queue.is_empty());
}

TEST_F(task_scheduler_test, a_new_task_is_due_now_and_an_added_one_a_delay_later) {
    auto pego = task("pego", 2, 1800);
    const double now = platform::time_now();
    scheduler.add_task(pego);
    // The flag is set by adding, not by running. It decides the due time: the first addition is
    // due at now, a later one at now plus the delay, here 1800 s.
    EXPECT_TRUE(pego->has_run_before);
    EXPECT_DOUBLE_EQ(*due_time_of("pego"), now);
    EXPECT_EQ(stdout_lines(), std::vector<std::string>{std::string(ADDED_PREFIX) + "pego لقائمة الانتظار"});
    EXPECT_FALSE(printed.back().flushed);
    EXPECT_TRUE(logs::captured_records().empty());

    scheduler.waiting_queue.queue.clear();
    scheduler.add_task(pego);
    EXPECT_DOUBLE_EQ(*due_time_of("pego"), now + 1800);
}

TEST_F(task_scheduler_test, due_tasks_run_by_priority_then_due_time) {
    scheduler.add_task(task("render", 8, 90));
    scheduler.add_task(task("industry", 4, 2700));
    scheduler.add_task(task("dudez", 3, 7200));
    scheduler.add_task(task("pego one", 2, 1800));
    scheduler.add_task(task("snail", 4, 13200));
    scheduler.add_task(task("pego two", 2, 1800));
    // All six are new and therefore due at once; their delays play no part yet. Priorities 2, 2,
    // 3, 4, 4, 8 set the order, and among equals the one added first leads: "pego one" before
    // "pego two", "industry" before "snail".
    scheduler.move_ready_tasks_to_active_queue(platform::time_now());
    EXPECT_EQ(active_names(), (std::vector<std::string>{"pego one", "pego two", "dudez", "industry", "snail", "render"}));
    for (int i = 0; i < 6; ++i) scheduler.run_once();
    EXPECT_EQ(run_order(), (std::vector<std::string>{"تنفيذ المهمة: pego one", "تنفيذ المهمة: pego two",
                                                     "تنفيذ المهمة: dudez", "تنفيذ المهمة: industry",
                                                     "تنفيذ المهمة: snail", "تنفيذ المهمة: render"}));
}

TEST_F(task_scheduler_test, a_task_that_became_due_meanwhile_competes_by_priority) {
    auto slow = task("render", 8, 90);
    auto urgent = task("pego", 2, 1800);
    // The body adds pego while dudez is still running. The next pass collects it before choosing,
    // and its priority 2 beats the 8 of render, which was added before the first pass.
    scheduler.add_task(task("dudez", 3, 7200, [&] { scheduler.add_task(urgent); }));
    scheduler.add_task(slow);
    scheduler.run_once();  // dudez runs; pego is added meanwhile
    scheduler.run_once();
    scheduler.run_once();
    EXPECT_EQ(run_order(), (std::vector<std::string>{"تنفيذ المهمة: dudez", "تنفيذ المهمة: pego",
                                                     "تنفيذ المهمة: render"}));
}

TEST_F(task_scheduler_test, a_due_time_equal_to_the_pass_time_is_moved) {
    scheduler.waiting_queue.add(task("edge", 2, 60), 2, 500.0);
    scheduler.waiting_queue.add(task("later", 2, 60), 2, 500.5);
    scheduler.move_ready_tasks_to_active_queue(500.0);
    EXPECT_EQ(active_names(), std::vector<std::string>{"edge"});
    EXPECT_EQ(scheduler.active_queue.peek()->execution_time, 500.0);
}

TEST_F(task_scheduler_test, requeue_keeps_the_planned_cadence_until_a_run_overruns) {
    struct cadence_case {
        double run_ends;
        double next_due;
    };
    // Planned start 1000 and delay 300 give 1300 as the next slot. It is kept while it still lies
    // ahead (runs ending at 999 or 1200). Once the run ends at or after it, the delay counts from
    // the end: 1300 + 300 = 1600, 1450 + 300 = 1750. Missed slots are not made up.
    const std::vector<cadence_case> cases{{1200, 1300}, {1300, 1600}, {1450, 1750}, {999, 1300}};
    const double base = platform::fake::desktop::start_wall_time;
    for (const auto& c : cases) {
        // A new desktop puts the clock back to its start, so run_ends is measured from base and
        // not on top of the case before.
        desk = &platform::fake::install();
        desk->advance(c.run_ends);
        task_scheduler local;
        local.move_to_waiting_queue(task("t", 2, 300), base + 1000);
        ASSERT_FALSE(local.waiting_queue.is_empty());
        EXPECT_NEAR(local.waiting_queue.peek()->execution_time - base, c.next_due, 1e-6)
            << "run ended at " << c.run_ends;
    }
}

TEST_F(task_scheduler_test, a_run_is_requeued_from_its_planned_time) {
    const double start = platform::time_now();
    // The run takes 120 s of simulated time, yet the next due time is start + 300 and not start +
    // 420.
    auto t = task("dudez", 3, 300, [&] { desk->advance(120); });
    scheduler.add_task(t);
    scheduler.run_once();
    EXPECT_NEAR(*due_time_of("dudez"), start + 300, 1e-9);
}

TEST_F(task_scheduler_test, a_failing_task_is_logged_counted_and_requeued) {
    auto failing = task("pego", 2, 1800, [] { throw std::runtime_error("teleporter not found"); });
    scheduler.add_task(failing);
    EXPECT_NO_THROW(scheduler.run_once());
    const auto errors = messages_at(logs::ERROR_LEVEL);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("task pego raised an exception, skipping this round:\n", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("std::runtime_error: teleporter not found"), std::string::npos) << errors[0];
    EXPECT_EQ(scheduler.run_counts, (source::task_manager::run_count_list{{"pego", 1}}));
    EXPECT_TRUE(due_time_of("pego").has_value());
    EXPECT_FALSE(scheduler.running_task_name.has_value());
    EXPECT_EQ(desk->slept(), 0.0);  // the next pass starts at once
}

TEST_F(task_scheduler_test, a_joined_name_shows_each_station_isolated_and_stays_the_task_name) {
    const std::string joined = "left+dudezlong_right+غرفة الشمال";
    // U+2068 and U+2069 open and close a Unicode directional isolate, which keeps the
    // left-to-right names and the Arabic one from reordering each other on display. The plus signs
    // stay outside.
    const std::string shown = "\u2068left\u2069+\u2068dudezlong_right\u2069+\u2068غرفة الشمال\u2069";
    scheduler.add_task(task(joined, 2, 1800, [] { throw std::runtime_error("no template"); }));
    EXPECT_EQ(stdout_lines(), std::vector<std::string>{std::string(ADDED_PREFIX) + shown + " لقائمة الانتظار"});
    scheduler.run_once();
    EXPECT_EQ(messages_at(logs::INFO_LEVEL), std::vector<std::string>{"تنفيذ المهمة: " + shown});
    const auto errors = messages_at(logs::ERROR_LEVEL);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("task " + shown + " raised an exception", 0), 0u) << errors[0];
    // What the snapshot, the counts and the launcher's name rules read is the plain name.
    EXPECT_EQ(scheduler.run_counts, (source::task_manager::run_count_list{{joined, 1}}));
    EXPECT_TRUE(due_time_of(joined).has_value());
}

TEST_F(task_scheduler_test, the_pause_task_runs_once_and_is_dropped) {
    auto rest = std::make_shared<stations::pause>(60);
    scheduler.add_task(rest);
    scheduler.run_once();
    EXPECT_EQ(scheduler.run_counts, (source::task_manager::run_count_list{{"pause", 1}}));
    EXPECT_TRUE(scheduler.waiting_queue.is_empty());
    EXPECT_TRUE(scheduler.active_queue.is_empty());
    const auto lines = stdout_lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "pause task skipping adding back "), lines.end());
}

TEST_F(task_scheduler_test, a_station_named_pause_is_kept) {
    // An ordinary task that merely shares the name. Dropping does not go by the name, so a station
    // called "pause" keeps its place in the rotation.
    scheduler.add_task(task("pause", 2, 1800));
    scheduler.run_once();
    EXPECT_TRUE(due_time_of("pause").has_value());
    const auto lines = stdout_lines();
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "pause task skipping adding back "), lines.end());
}

TEST_F(task_scheduler_test, the_same_task_twice_in_a_row_is_announced_once) {
    // Delay 0 makes the task due again by the next pass. Both runs are counted, though the second
    // adds no log line.
    auto t = task("render", 8, 0);
    scheduler.add_task(t);
    scheduler.run_once();
    desk->advance(1);
    scheduler.run_once();
    EXPECT_EQ(t->runs, 2);
    EXPECT_EQ(messages_at(logs::INFO_LEVEL), std::vector<std::string>{"تنفيذ المهمة: render"});
    EXPECT_EQ(scheduler.run_counts, (source::task_manager::run_count_list{{"render", 2}}));
}

TEST_F(task_scheduler_test, with_nothing_due_a_pass_prints_a_snapshot_and_sleeps_five_seconds) {
    scheduler.run_once();
    scheduler.run_once();
    EXPECT_NEAR(desk->slept(), 10.0, 1e-9);
    const auto lines = stdout_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], R"(STATUS_JSON:{"waiting": [], "active": [], "counts": {}, "running": null, "current": ""})");
    EXPECT_TRUE(printed[0].flushed);
}

TEST_F(task_scheduler_test, a_task_whose_delay_cannot_be_read_is_dropped_with_an_error) {
    struct bad_delay : test_task {
        using test_task::test_task;
        double get_requeue_delay() const override { throw std::runtime_error("no delay"); }
    };
    struct bad_priority : test_task {
        using test_task::test_task;
        int get_priority_level() const override { throw std::runtime_error("no priority"); }
    };
    // The order of the errors follows from where each task fails. The priority is needed while
    // adding, so that task is refused before any pass. The unreadable delay is first asked for
    // after the run in pass one, and the NaN delay after the run in pass two.
    auto requeue_fails = std::make_shared<bad_delay>("broken delay", 2, 0);
    scheduler.add_task(requeue_fails);  // new: no delay needed yet
    scheduler.add_task(std::make_shared<bad_priority>("broken priority", 2, 0));
    // NaN compares false with every number, so a due time made from it would have no place in the
    // queue's order.
    scheduler.add_task(task("nan delay", 2, std::nan("")));
    scheduler.run_once();
    scheduler.run_once();

    const auto errors = messages_at(logs::ERROR_LEVEL);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].rfind("task broken priority dropped: ", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("task broken delay dropped: ", 0), 0u) << errors[1];
    EXPECT_EQ(errors[2].rfind("task nan delay dropped: ", 0), 0u) << errors[2];
    EXPECT_EQ(requeue_fails->runs, 1);
    EXPECT_TRUE(scheduler.waiting_queue.is_empty());
    EXPECT_TRUE(scheduler.active_queue.is_empty());
}

TEST_F(task_scheduler_test, an_error_in_a_pass_is_logged_and_the_loop_idles_on) {
    // A sink that fails once makes the scheduler's own step fail.
    bool failed_once = false;
    source::console_output::set_line_sink([&](source::console_output::stream, const std::string& line, bool) {
        if (!failed_once && line.starts_with("STATUS_JSON:")) {
            failed_once = true;
            throw std::runtime_error("standard output is gone");
        }
        printed.push_back({source::console_output::stream::out, line, false});
    });
    // Not derived from std::exception, and it gets out of run(), which logs and swallows the
    // runtime_error above. Throwing it 12 s into simulated time ends the otherwise endless loop.
    struct end_of_test {};
    desk->at(desk->now() + 12, [](platform::fake::desktop&) { throw end_of_test{}; });
    EXPECT_THROW(scheduler.run(), end_of_test);
    const auto errors = messages_at(logs::ERROR_LEVEL);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("standard output is gone"), std::string::npos);
    EXPECT_GE(desk->slept(), 10.0);  // the failed pass slept too: no spinning
    EXPECT_FALSE(stdout_lines().empty());
}

}  // namespace
}  // namespace engine_test
