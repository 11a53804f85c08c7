// One pass of the scheduler loop on the fake clock, its snapshot line written to a null sink.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/fake.hpp"
#include "source/console_output.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/task_manager/task_scheduler.hpp"

namespace {

namespace stations = source::dudez_bot::stations;

class quiet_task final : public stations::base_task {
public:
    quiet_task(std::string task_name, int priority, double delay) : priority_(priority), delay_(delay) {
        name = std::move(task_name);
    }
    void execute() override {}
    int get_priority_level() const override { return priority_; }
    double get_requeue_delay() const override { return delay_; }

private:
    int priority_;
    double delay_;
};

void fill_waiting_queue(source::task_manager::task_scheduler& scheduler, int tasks) {
    for (int i = 0; i < tasks; ++i) {
        auto task = std::make_shared<quiet_task>("station " + std::to_string(i), 2 + i % 6, 7200);
        task->has_run_before = true;  // due one delay from now: waiting, not active
        scheduler.add_task(task);
    }
}

// Nothing due: the pass moves nothing, prints a snapshot of the waiting tasks and idles.
void idle_pass(benchmark::State& state) {
    platform::fake::install();
    source::console_output::set_line_sink([](source::console_output::stream, const std::string&, bool) {});
    source::logs::dudezlogs::set_capturing(false);
    source::task_manager::task_scheduler scheduler;
    fill_waiting_queue(scheduler, static_cast<int>(state.range(0)));
    for (auto _ : state) scheduler.run_once();
    source::console_output::set_line_sink({});
}
BENCHMARK(idle_pass)->Arg(10)->Arg(50);

// One task due in every pass: it runs, is counted and requeued, with its two forced snapshots.
void pass_running_a_task(benchmark::State& state) {
    platform::fake::install();
    source::console_output::set_line_sink([](source::console_output::stream, const std::string&, bool) {});
    source::logs::dudezlogs::set_capturing(false);
    source::task_manager::task_scheduler scheduler;
    fill_waiting_queue(scheduler, static_cast<int>(state.range(0)));
    scheduler.add_task(std::make_shared<quiet_task>("render bed", 8, 0));
    for (auto _ : state) scheduler.run_once();
    source::console_output::set_line_sink({});
}
BENCHMARK(pass_running_a_task)->Arg(10)->Arg(50);

}  // namespace

BENCHMARK_MAIN();
