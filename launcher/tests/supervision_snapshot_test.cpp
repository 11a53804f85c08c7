// Snapshot lines as the engine library's own scheduler prints them, through its line sink and
// the launcher's reader rules, give the task list the objects it expects.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QLabel>
#include <QWidget>

#include "launcher_fixture.hpp"
#include "platform/clock.hpp"
#include "source/console_output.hpp"
#include "source/dudez_bot/stations.hpp"
#include "source/task_manager/task_scheduler.hpp"
#include "widgets/seams.hpp"
#include "window/engine_output.hpp"
#include "window/torvanekbot.hpp"

namespace {

// A task that does nothing, so a run of the scheduler depends on just its priority and its requeue
// delay. The name belongs to the base class and is assigned in the constructor's body, since a
// derived class cannot initialise a base's member in its own list.
class named_task : public source::dudez_bot::stations::base_task {
public:
    named_task(std::string task_name, int priority, double delay) : priority_(priority), delay_(delay) {
        name = std::move(task_name);
    }
    void execute() override {}
    int get_priority_level() const override { return priority_; }
    double get_requeue_delay() const override { return delay_; }

private:
    int priority_;
    double delay_;
};

class EngineSnapshots : public launcher_test::installation {};

TEST_F(EngineSnapshots, TheSchedulersLinesFillTheTaskList) {
    launcher::settle_theme();
    write(paths().PEGO_FILE, R"([{"name": "p1"}])");
    write(paths().DUDEZ_FILE, R"([{"name": "room"}])");
    std::vector<std::string> lines;
    // The sink collects the scheduler's standard output in a local vector it holds by reference,
    // so the earlier sink must be put back before that vector goes. The scheduler runs under the
    // sink first, and the launcher's window is made after it is restored.
    const auto previous = source::console_output::set_line_sink(
        [&](source::console_output::stream s, const std::string& line, bool) {
            if (s == source::console_output::stream::out) lines.push_back(line);
        });
    source::task_manager::task_scheduler scheduler;
    // The lowest priority number runs first, so the room with 1 is the task that execute_task
    // picks. It then goes back to waiting for 900 seconds, while p1 and DUDEZRENDER stay due.
    scheduler.add_task(std::make_shared<named_task>("p1", 2, 600));
    scheduler.add_task(std::make_shared<named_task>("room", 1, 900));
    scheduler.add_task(std::make_shared<named_task>("DUDEZRENDER", 3, 0));
    scheduler.move_ready_tasks_to_active_queue(platform::time_now());
    scheduler.execute_task(platform::time_now());  // the room runs, then waits 900 s
    scheduler._maybe_print_status(true);
    source::console_output::set_line_sink(previous);

    launcher::widgets::testing::manual_timers timers;
    QWidget root;
    launcher::TorvanekBot bot(&root);
    int snapshots = 0;
    for (const auto& line : lines) {
        // The classifier works on lines with their end, as the launcher's splitter delivers them,
        // so the line break is put back here.
        const auto kind = launcher::classify_engine_line(QString::fromStdString(line + "\n"));
        ASSERT_TRUE(kind) << line;
        if (!kind->snapshot) continue;
        ++snapshots;
        ASSERT_TRUE(kind->value.is_object()) << line;
        bot.update_tasks_view(kind->value);
    }
    ASSERT_GE(snapshots, 2) << "before and after the run, then the forced one";
    // After the run: the room waits, p1 and the rest are due.
    EXPECT_EQ(bot._current_task, "بانتظار المهمة الجاية");
    ASSERT_TRUE(bot._next_task);
    EXPECT_EQ(bot._next_task->first, "البيغو") << "due work before the rest";
    const auto rows = bot.tasks_body->findChildren<QWidget*>("task_row");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->findChild<QLabel*>("task_name")->text(), "room");
    EXPECT_EQ(rows[0]->findChild<QLabel*>("task_runs")->text(), "نُفذت 1 مرة");
    // About 900 seconds are left, which shows as 15:00 or, once a little time has passed, 14:59.
    // Checking just the leading 1 accepts both.
    EXPECT_TRUE(rows[0]->findChild<QLabel*>("task_countdown")->text().startsWith("⏱ خلال 1"));
}

}  // namespace
