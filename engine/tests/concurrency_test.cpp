/*
 * Runs logging and the task scheduler from several threads at once and checks the totals
 * afterwards. The logging test joins its workers before it reads the log back, so the file is
 * complete when the lines are counted. The scheduler test keeps running passes while another
 * thread adds tasks, then joins that thread and drains what is left.
 */
#include <regex>
#include <thread>

#include "engine_test_support.hpp"

namespace engine_test {
namespace {

TEST_F(engine_test, records_of_several_threads_are_written_as_whole_lines) {
    desk->set_monitors({platform::monitor{0, 0, 32, 18}});
    logs::load();
    constexpr int threads = 4;
    constexpr int records = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t] {
            for (int i = 0; i < records; ++i) {
                // True for i = 0, 50, 100 and 150, so each thread logs four errors, 16 in all.
                if (i % 50 == 0) {
                    logs::logger.error("thread " + std::to_string(t) + " failed step " + std::to_string(i));
                } else {
                    logs::logger.info("thread " + std::to_string(t) + " record " + std::to_string(i));
                }
            }
        });
    }
    for (auto& w : workers) w.join();

    const std::string text = read_file(logs::LOG_FILE);
    const std::regex line(R"(\d\d:\d\d:\d\d - (INFO|ERROR) - \S+ - thread \d (record|failed step) \d+)");
    std::size_t lines = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find("\r\n", start);
        // Stops at a record without its line ending; going on, npos + 2 would wrap to 1 and the
        // scan would never end.
        ASSERT_NE(end, std::string::npos);
        const std::string one = text.substr(start, end - start);
        EXPECT_TRUE(std::regex_match(one, line)) << one;
        ++lines;
        start = end + 2;
    }
    EXPECT_EQ(lines, static_cast<std::size_t>(threads * records));
    // the fake clock stands still: every error after the first falls within the gap
    std::size_t images = 0;
    for (const auto& entry : fs::directory_iterator(logs::SCREENSHOT_DIR)) images += entry.path().extension() == ".jpg";
    EXPECT_EQ(images, 1u);
}

TEST_F(engine_test, tasks_added_from_another_thread_while_passes_run_are_all_kept) {
    source::task_manager::task_scheduler scheduler;
    constexpr int added = 300;
    std::thread adder([&] {
        for (int i = 0; i < added; ++i) scheduler.add_task(std::make_shared<test_task>("pause " + std::to_string(i), 1, 3600));
    });
    int ran = 0;
    for (int pass = 0; pass < 20000 && ran < added; ++pass) {
        const auto before = scheduler.run_counts.size();
        scheduler.run_once();
        if (scheduler.run_counts.size() > before) ++ran;
    }
    adder.join();
    // With the adder joined, each pass is taken to run one task not run before: after 280 such
    // passes, 20 more follow.
    while (ran < added) {
        scheduler.run_once();
        ++ran;
    }
    EXPECT_EQ(scheduler.run_counts.size(), static_cast<std::size_t>(added));
    EXPECT_EQ(scheduler.waiting_queue.queue.size(), static_cast<std::size_t>(added));
}

}  // namespace
}  // namespace engine_test
