// The rejoin's load as a step of the engine's start.
#include "engine_test_support.hpp"
#include "source/join_sim/join_sim.hpp"
#include "source/join_sim/source/utility/windows.hpp"
#include "source/start_up.hpp"

namespace engine_test {
namespace {

// Fixture in which start-up runs on the fake desktop with valid settings and Discord off. The
// rejoin is reset before and after each test, so none inherits its state from another.
class rejoin_start_up : public engine_test {
protected:
    void SetUp() override {
        engine_test::SetUp();
        source::join_sim::testing::reset();
        write_file("json_files/console.json", R"([{"upper_bound": 50, "lower_bound": 40}])");
        common::json document = required_settings();
        document["discord_enabled"] = false;
        write_file("json_files/settings.json", document.dump(4));
        // The game window appears only when start-up waits for it, so game stays 0 until that step
        // is reached.
        source::core_seams::set_wait_for_game_window([this] { game = desk->add_window({"ARK: Survival Ascended"}); });
    }
    void TearDown() override {
        source::join_sim::testing::reset();
        engine_test::TearDown();
    }
    platform::HWND game = 0;
};

TEST_F(rejoin_start_up, TheRejoinLoadsAfterTheConsoleBounds) {
    std::vector<std::string> steps;
    for (const auto& step : source::start_up::automation_layer()) steps.emplace_back(step.what);
    // This must stop the test: with fewer than two steps, the unsigned size() - 2 below would wrap
    // round and index out of range.
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps[steps.size() - 2], "the console bounds");
    EXPECT_EQ(steps.back(), "the game rejoin");
}

TEST_F(rejoin_start_up, WithoutTheRejoinsLogFolderTheStartFails) {
    EXPECT_EQ(source::start_up::start(), 1);
    const auto lines = stdout_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(),
              "ERROR:the rejoin's log folder source/join_sim/source/logs does not exist in the bot folder: cannot open "
              "source/join_sim/source/logs/logs.txt");
    // The failed start must not have made the folder itself.
    EXPECT_FALSE(fs::exists("source/join_sim"));
}

TEST_F(rejoin_start_up, TheLoadedRejoinPostsToTheWindowItFoundItself) {
    // Only the folder is made here, so finding logs.txt at the end shows that loading the layer
    // created it.
    fs::create_directories("source/join_sim/source/logs");
    source::start_up::load_automation_layer();
    EXPECT_NE(game, 0u);
    EXPECT_EQ(source::join_sim::source::utility::windows::hwnd.load(), game);
    EXPECT_TRUE(fs::exists("source/join_sim/source/logs/logs.txt"));
}

}  // namespace
}  // namespace engine_test
