#include "engine_test_support.hpp"

namespace engine_test {
namespace {

using source::task_manager::task_scheduler;

class queue_snapshot_test : public engine_test {
protected:
    std::vector<std::string> snapshots() const {
        std::vector<std::string> lines;
        for (const auto& line : stdout_lines()) {
            if (line.starts_with("STATUS_JSON:")) lines.push_back(line);
        }
        return lines;
    }
    task_scheduler scheduler;
};

TEST_F(queue_snapshot_test, empty_queues) {
    scheduler._maybe_print_status();
    ASSERT_EQ(snapshots().size(), 1u);
    EXPECT_EQ(snapshots()[0],
              R"(STATUS_JSON:{"waiting": [], "active": [], "counts": {}, "running": null, "current": ""})");
    EXPECT_TRUE(printed.back().flushed);
}

TEST_F(queue_snapshot_test, unforced_lines_are_at_least_two_seconds_apart) {
    scheduler._maybe_print_status();
    desk->advance(1.9);
    scheduler._maybe_print_status();
    EXPECT_EQ(snapshots().size(), 1u);
    scheduler._maybe_print_status(true);
    EXPECT_EQ(snapshots().size(), 2u);
    desk->advance(1.5);
    scheduler._maybe_print_status();  // 1.5 s after the forced one
    EXPECT_EQ(snapshots().size(), 2u);
    desk->advance(0.5);
    scheduler._maybe_print_status();
    EXPECT_EQ(snapshots().size(), 3u);
}

TEST_F(queue_snapshot_test, remaining_is_whole_seconds_cut_toward_zero) {
    const double now = platform::time_now();
    scheduler.waiting_queue.add(std::make_shared<test_task>("late", 2, 0), 2, now + 90.7);
    scheduler.waiting_queue.add(std::make_shared<test_task>("soon", 2, 0), 2, now + 0.4);
    scheduler.waiting_queue.add(std::make_shared<test_task>("overdue", 2, 0), 2, now - 30);
    scheduler.waiting_queue.add(std::make_shared<test_task>("mid", 2, 0), 2, now + 10.99);
    scheduler._maybe_print_status();
    EXPECT_EQ(snapshots().at(0),
              R"(STATUS_JSON:{"waiting": [{"name": "overdue", "remaining": 0}, {"name": "soon", "remaining": 0}, )"
              R"({"name": "mid", "remaining": 10}, {"name": "late", "remaining": 90}], "active": [], "counts": {}, )"
              R"("running": null, "current": ""})");
}

TEST_F(queue_snapshot_test, a_time_too_far_to_count_shows_the_largest_count) {
    const double now = platform::time_now();
    scheduler.waiting_queue.add(std::make_shared<test_task>("far", 2, 0), 2, now + 1e300);
    scheduler.waiting_queue.add(std::make_shared<test_task>("beyond", 2, 0), 2, now + 1e19);
    scheduler.waiting_queue.add(std::make_shared<test_task>("near", 2, 0), 2, now + 2147483648.0);
    scheduler._maybe_print_status();
    EXPECT_EQ(snapshots().at(0),
              R"(STATUS_JSON:{"waiting": [{"name": "near", "remaining": 2147483648}, )"
              R"({"name": "beyond", "remaining": 9223372036854775807}, )"
              R"({"name": "far", "remaining": 9223372036854775807}], "active": [], "counts": {}, )"
              R"("running": null, "current": ""})");
}

TEST_F(queue_snapshot_test, active_entries_in_the_order_they_run) {
    const double now = platform::time_now();
    scheduler.active_queue.add(std::make_shared<test_task>("render", 8, 90), 8, now);
    scheduler.active_queue.add(std::make_shared<test_task>("snail", 4, 0), 4, now + 1);
    scheduler.active_queue.add(std::make_shared<test_task>("industry", 4, 0), 4, now);
    scheduler.active_queue.add(std::make_shared<test_task>("p1+p2", 2, 0), 2, now + 3);
    scheduler._maybe_print_status();
    EXPECT_NE(snapshots().at(0).find(
                  R"("active": [{"name": "p1+p2"}, {"name": "industry"}, {"name": "snail"}, {"name": "render"}])"),
              std::string::npos)
        << snapshots().at(0);
}

TEST_F(queue_snapshot_test, running_and_current_follow_the_run) {
    std::string during;
    auto t = std::make_shared<test_task>("dudez", 3, 7200, [&] { during = snapshots().back(); });
    scheduler.add_task(t);
    scheduler.run_once();
    EXPECT_NE(during.find(R"("running": "dudez", "current": "dudez"})"), std::string::npos) << during;
    EXPECT_NE(during.find(R"("waiting": [], "active": [], "counts": {})"), std::string::npos) << during;
    EXPECT_EQ(snapshots().back(),
              R"(STATUS_JSON:{"waiting": [{"name": "dudez", "remaining": 7200}], "active": [], )"
              R"("counts": {"dudez": 1}, "running": null, "current": "dudez"})");
}

TEST_F(queue_snapshot_test, failed_and_pause_runs_are_counted_in_first_finish_order) {
    scheduler.add_task(std::make_shared<test_task>("pego", 2, 60, [] { throw std::runtime_error("no crystals"); }));
    scheduler.add_task(std::make_shared<source::dudez_bot::stations::pause>(0));
    scheduler.run_once();
    scheduler.run_once();
    EXPECT_NE(snapshots().back().find(R"("counts": {"pause": 1, "pego": 1})"), std::string::npos)
        << snapshots().back();
    EXPECT_NE(snapshots().back().find(R"("waiting": [{"name": "pego", "remaining": 60}], "active": [])"),
              std::string::npos)
        << snapshots().back();
}

TEST_F(queue_snapshot_test, names_outside_ascii_are_escaped_and_the_line_is_ascii) {
    scheduler.add_task(std::make_shared<test_task>("سرير", 8, 90));
    desk->advance(1);
    printed.clear();
    scheduler._maybe_print_status();
    const std::string line = snapshots().at(0);
    EXPECT_EQ(line,
              R"(STATUS_JSON:{"waiting": [{"name": "\u0633\u0631\u064a\u0631", "remaining": 0}], "active": [], )"
              R"("counts": {}, "running": null, "current": ""})");
    EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
}

}  // namespace
}  // namespace engine_test
