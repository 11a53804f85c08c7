#include <gtest/gtest.h>

#include "discord_test_support.hpp"
#include "source/logs/discordbot.hpp"

namespace engine_test {
namespace {

using source::logs::discordbot::embed_create;
using source::task_manager::task_ref;

const std::string ellipsis = "\xE2\x80\xA6";

class embed_create_test : public engine_test {
protected:
    void SetUp() override {
        engine_test::SetUp();
        source::discord_commands::discord_seams::set_scheduler([this] { return scheduler.get(); });
    }
    void TearDown() override {
        source::discord_commands::discord_seams::set_scheduler({});
        engine_test::TearDown();
    }
    task_ref task(const std::string& name, int priority = 2) { return std::make_shared<test_task>(name, priority, 60); }

    std::unique_ptr<source::task_manager::task_scheduler> scheduler =
        std::make_unique<source::task_manager::task_scheduler>();
};

std::vector<std::string> field_names(const discord::embed& e) {
    std::vector<std::string> names;
    for (const auto& f : e.fields) names.push_back(f.name);
    return names;
}

TEST_F(embed_create_test, an_empty_queue_gives_one_inline_field_empty) {
    for (const std::string queue : {"waiting_queue", "active_queue"}) {
        const auto e = embed_create(queue);
        EXPECT_EQ(e.title, queue);
        EXPECT_FALSE(e.description.has_value());
        ASSERT_EQ(e.fields.size(), 1u);
        EXPECT_EQ(e.fields[0].name, queue);
        EXPECT_EQ(e.fields[0].value, "empty");
        EXPECT_TRUE(e.fields[0].inline_);
    }
}

TEST_F(embed_create_test, an_active_row_says_ready_and_a_waiting_row_the_due_second_cut_down) {
    scheduler->active_queue.add(task("p1"), 2, 1767225600.0);
    scheduler->waiting_queue.add(task("dudez", 3), 3, 1767225900.9);
    const auto active = embed_create("active_queue");
    ASSERT_EQ(active.fields.size(), 1u);
    EXPECT_EQ(active.fields[0].name, "Task 1");
    EXPECT_EQ(active.fields[0].value, "Name: p1 | Priority: 2 | Execution: READY");
    EXPECT_FALSE(active.fields[0].inline_);
    const auto waiting = embed_create("waiting_queue");
    ASSERT_EQ(waiting.fields.size(), 1u);
    EXPECT_EQ(waiting.fields[0].value, "Name: dudez | Priority: 3 | Execution: <t:1767225900:R>");
}

TEST_F(embed_create_test, five_rows_at_most_then_the_count_of_the_rest) {
    struct count_case {
        int entries;
        std::vector<std::string> names;
    };
    const std::vector<std::string> five{"Task 1", "Task 2", "Task 3", "Task 4", "Task 5"};
    auto with = [&](std::string extra) {
        auto names = five;
        names.push_back(std::move(extra));
        return names;
    };
    for (const auto& c : {count_case{5, five}, count_case{6, with("...and 1 more tasks.")},
                          count_case{12, with("...and 7 more tasks.")}}) {
        scheduler = std::make_unique<source::task_manager::task_scheduler>();
        for (int i = 0; i < c.entries; ++i) scheduler->waiting_queue.add(task("t" + std::to_string(i)), 2, 1767225600.0 + i);
        const auto e = embed_create("waiting_queue");
        EXPECT_EQ(field_names(e), c.names) << c.entries;
        if (c.entries > 5) {
            EXPECT_EQ(e.fields.back().value, ellipsis);
            EXPECT_FALSE(e.fields.back().inline_);
        }
    }
}

TEST_F(embed_create_test, rows_follow_the_heap_array_not_the_due_order) {
    const double now = platform::time_now();
    scheduler->waiting_queue.add(task("in 300"), 2, now + 300);
    scheduler->waiting_queue.add(task("in 100"), 2, now + 100);
    scheduler->waiting_queue.add(task("in 200"), 2, now + 200);
    const auto e = embed_create("waiting_queue");
    ASSERT_EQ(e.fields.size(), 3u);
    EXPECT_TRUE(e.fields[0].value.starts_with("Name: in 100 |")) << e.fields[0].value;
    EXPECT_TRUE(e.fields[1].value.starts_with("Name: in 300 |")) << e.fields[1].value;
    EXPECT_TRUE(e.fields[2].value.starts_with("Name: in 200 |")) << e.fields[2].value;
}

TEST_F(embed_create_test, a_failure_gives_the_error_embed_and_one_error_record) {
    scheduler->active_queue.add(nullptr, 2, 1767225600.0);
    const auto e = embed_create("active_queue");
    EXPECT_EQ(e.title, "error");
    EXPECT_EQ(e.description, "a queue entry holds no task");
    EXPECT_TRUE(e.fields.empty());
    const auto records = logs::captured_records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, logs::ERROR_LEVEL);
    EXPECT_EQ(records[0].function, "embed_create");
    EXPECT_EQ(records[0].message, "error in embed_create: a queue entry holds no task");

    scheduler.reset();  // not created yet
    EXPECT_EQ(embed_create("waiting_queue").title, "error");
}

}  // namespace
}  // namespace engine_test
