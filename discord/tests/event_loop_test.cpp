#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "client_fixture.hpp"
#include "discord/event_loop.hpp"

namespace {

using fake::wait_until;

TEST(manual_timers, fire_in_due_order_including_timers_added_while_firing) {
    discord::manual_timers timers;
    std::vector<std::string> fired;
    timers.call_after(2.0, [&] { fired.push_back("b"); });
    timers.call_after(1.0, [&] {
        fired.push_back("a");
        timers.call_after(0.5, [&] { fired.push_back("a+0.5"); });
    });
    const auto cancelled = timers.call_after(1.2, [&] { fired.push_back("cancelled"); });
    timers.cancel(cancelled);
    EXPECT_EQ(timers.pending_delays(), (std::vector<double>{1.0, 2.0}));
    timers.advance(1.9);
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "a+0.5"}));
    timers.advance(0.1);
    EXPECT_EQ(fired.back(), "b");
    EXPECT_NEAR(timers.now(), 2.0, 1e-12);
}

TEST(timer_set, cancels_what_its_owner_left_pending) {
    auto timers = std::make_shared<discord::manual_timers>();
    bool fired = false;
    {
        discord::timer_set owned(timers);
        owned.call_after(1.0, [&] { fired = true; });
    }
    timers->advance(5.0);
    EXPECT_FALSE(fired);
    EXPECT_EQ(timers->pending_count(), 0u);
}

TEST(event_loop_timers, fire_on_the_loop_and_can_be_cancelled) {
    auto timers = discord::make_event_loop_timers();
    bool fired = false;
    bool cancelled_fired = false;
    const double start = timers->now();
    timers->call_after(0.02, [&] { fired = true; });
    timers->cancel(timers->call_after(0.01, [&] { cancelled_fired = true; }));
    ASSERT_TRUE(wait_until([&] { return fired; }));
    EXPECT_GE(timers->now() - start, 0.015);
    EXPECT_FALSE(cancelled_fired);
}

struct loop_fixture : fake::client_fixture {};

TEST_F(loop_fixture, run_blocking_hands_the_result_back_on_the_loop_while_the_loop_keeps_running) {
    make_client();
    const auto loop_thread = std::this_thread::get_id();
    std::promise<void> release;
    auto released = release.get_future().share();
    std::thread::id worker_thread;
    std::optional<int> result;
    std::thread::id delivery_thread;
    bot->run_blocking(
        [released, &worker_thread] {
            worker_thread = std::this_thread::get_id();
            released.wait();
            return 42;
        },
        [&](const discord::outcome<int>& done) {
            delivery_thread = std::this_thread::get_id();
            result = done.get();
        });
    bool loop_ran = false;
    bot->schedule([&] { loop_ran = true; });
    ASSERT_TRUE(wait_until([&] { return loop_ran; }));  // the loop is not blocked by the call
    EXPECT_FALSE(result.has_value());
    release.set_value();
    ASSERT_TRUE(wait_until([&] { return result.has_value(); }));
    EXPECT_EQ(*result, 42);
    EXPECT_NE(worker_thread, loop_thread);
    EXPECT_EQ(delivery_thread, loop_thread);
}

TEST_F(loop_fixture, run_blocking_hands_back_the_exception_of_the_call) {
    make_client();
    std::string message;
    bot->run_blocking([]() -> void { throw std::runtime_error("scheduler already running"); },
                      [&](const discord::outcome<void>& done) {
                          try {
                              done.get();
                          } catch (const std::runtime_error& failure) {
                              message = failure.what();
                          }
                      });
    ASSERT_TRUE(wait_until([&] { return !message.empty(); }));
    EXPECT_EQ(message, "scheduler already running");
}

TEST_F(loop_fixture, a_failed_background_task_without_a_handler_is_reported) {
    make_client();
    bot->run_blocking([]() -> int { throw std::runtime_error("game window not found"); });
    ASSERT_TRUE(wait_until([&] { return logged("a background task failed: game window not found"); }));
}

TEST_F(loop_fixture, schedule_from_another_thread_runs_on_the_loop) {
    make_client();
    const auto loop_thread = std::this_thread::get_id();
    std::atomic<bool> ran{false};
    std::thread::id ran_on;
    std::thread other([&] { bot->schedule([&] {
                                ran_on = std::this_thread::get_id();
                                ran = true;
                            }); });
    other.join();
    ASSERT_TRUE(wait_until([&] { return ran.load(); }));
    EXPECT_EQ(ran_on, loop_thread);
}

TEST_F(loop_fixture, a_failing_timed_callback_is_reported_and_later_callbacks_still_run) {
    make_client();
    int passes = 0;
    bot->call_after(5.0, [] { throw std::runtime_error("log channel gone"); });
    bot->call_after(10.0, [&] { ++passes; });
    const auto cancelled = bot->call_after(7.0, [&] { passes += 100; });
    bot->cancel_timer(cancelled);
    timers->advance(10.0);
    EXPECT_TRUE(logged("a timed callback failed: log channel gone"));
    EXPECT_EQ(passes, 1);
    EXPECT_NEAR(bot->now(), 10.0, 1e-12);
}

}  // namespace
