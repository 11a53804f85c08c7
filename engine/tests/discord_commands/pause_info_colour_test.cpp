#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "discord_test_support.hpp"
#include "source/utility/vision_seams.hpp"

namespace engine_test {
namespace {

namespace stations = source::dudez_bot::stations;

class commands_test : public discord_test {
protected:
    void TearDown() override {
        source::utility::vision_seams::clear_geometry();
        discord_test::TearDown();
    }
    nlohmann::json pause_option(std::int64_t seconds) {
        return nlohmann::json::array({{{"name", "time"}, {"type", 4}, {"value", seconds}}});
    }
    std::vector<const stations::pause*> queued_pauses() const {
        std::vector<const stations::pause*> found;
        for (const auto& entry : scheduler_object->waiting_queue.queue) {
            if (const auto* p = dynamic_cast<const stations::pause*>(entry.task.get())) found.push_back(p);
        }
        return found;
    }
};

TEST_F(commands_test, the_first_group_publishes_its_four_commands_as_declared) {
    connect_with_commands();
    const auto& list = bot->commands().commands();
    ASSERT_EQ(list.size(), 4u);
    const auto body = bot->commands().publication();
    const std::string ellipsis = "\xE2\x80\xA6";
    EXPECT_EQ(body[0]["name"], "pause");
    EXPECT_EQ(body[0]["description"], "sends the bot back to render bed for X amount of seconds");
    EXPECT_EQ(body[0]["options"],
              nlohmann::json::array({{{"type", 4}, {"name", "time"}, {"description", ellipsis}, {"required", true}}}));
    EXPECT_EQ(body[1]["name"], "start");
    EXPECT_EQ(body[1]["description"], ellipsis);
    EXPECT_FALSE(body[1].contains("options") && !body[1]["options"].empty());
    EXPECT_EQ(body[2]["name"], "info");
    EXPECT_EQ(body[2]["description"], "sends analytics for the bot");
    EXPECT_EQ(body[3]["name"], "colour_checks");
    EXPECT_EQ(body[3]["description"], "outputs pixel values ");
}

TEST_F(commands_test, pause_queues_one_pause_task_per_call_and_refuses_a_negative_time) {
    scheduler_object = std::make_unique<source::task_manager::task_scheduler>();
    connect_with_commands();
    struct pause_case {
        std::int64_t seconds;
        std::string reply;
        bool ephemeral;
        std::size_t queued_after;
    };
    for (const auto& c : {pause_case{60, "pause task added will now pause for 60 seconds once the next task finishes", false, 1},
                          pause_case{0, "pause task added will now pause for 0 seconds once the next task finishes", false, 2},
                          pause_case{-1, "pause time must be 0 or more seconds", true, 2},
                          pause_case{60, "pause task added will now pause for 60 seconds once the next task finishes", false, 3},
                          pause_case{9000000000000, "pause task added will now pause for 9000000000000 seconds once the next task finishes", false, 4}}) {
        const auto answer = answer_to(command("pause", pause_option(c.seconds)));
        ASSERT_TRUE(answer.has_value()) << c.seconds;
        EXPECT_EQ((*answer)["data"]["content"], c.reply);
        EXPECT_EQ((*answer)["data"].value("flags", 0), c.ephemeral ? 64 : 0) << c.seconds;
        EXPECT_EQ(queued_pauses().size(), c.queued_after) << c.seconds;
    }
    const auto pauses = queued_pauses();
    EXPECT_EQ(pauses[0]->time, 60);
    EXPECT_EQ(pauses[1]->time, 0);
    EXPECT_EQ(pauses[3]->time, 9e12);
    for (const auto* p : pauses) {
        EXPECT_EQ(p->name, "pause");
        EXPECT_EQ(p->get_priority_level(), 1);
    }
    EXPECT_EQ(stdout_lines().front(), "أُضيفت مهمة pause لقائمة الانتظار");
}

TEST_F(commands_test, pause_before_the_scheduler_exists_gives_no_answer_and_queues_nothing) {
    connect_with_commands();
    const auto id = command("pause", pause_option(60));
    ASSERT_TRUE(fake::wait_until([&] { return client_logged("the scheduler has not started yet"); }));
    EXPECT_FALSE(answer_to(id, 300).has_value());
    EXPECT_TRUE(stdout_lines().empty());
}

TEST_F(commands_test, info_counts_from_the_latest_start_in_hours_then_days) {
    connect_with_commands();
    EXPECT_EQ(answer_text(command("info")), "bot hasnt started up yet");
    struct elapsed_case {
        double seconds;
        const char* text;
    };
    for (const auto& c : {elapsed_case{17, "0.0 hours"}, elapsed_case{18, "0.01 hours"}, elapsed_case{1800, "0.5 hours"},
                          elapsed_case{86399, "24.0 hours"}, elapsed_case{86400, "1.0 days"},
                          elapsed_case{90000, "1.04 days"}}) {
        EXPECT_EQ(commands->get_time_diffrence(platform::time_now() - c.seconds), c.text) << c.seconds;
    }
    commands->start_time = platform::time_now();
    desk->advance(10);
    EXPECT_EQ(answer_text(command("info")), "time since start: 0.0 hours resets : 0");
    source::ASA::player::player_inventory::resets = 3;  // the implant suicides so far
    desk->advance(90000 - 10);
    const auto answer = answer_to(command("info"));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ((*answer)["data"]["content"], "time since start: 1.04 days resets : 3");
    EXPECT_FALSE((*answer)["data"].contains("flags"));
}

// A screen with the console strip in grey and the ready point in the orange HSV (5, 178, 255).
platform::image calibration_screen(int width, int height, int strip_y, cv::Point ready) {
    cv::Mat screen(height, width, CV_8UC3, cv::Scalar(0, 0, 0));
    screen.rowRange(strip_y, strip_y + 2).setTo(cv::Scalar(56, 56, 56));
    screen.at<cv::Vec3b>(ready) = cv::Vec3b(77, 107, 255);
    platform::image frame(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto& p = screen.at<cv::Vec3b>(y, x);
            auto* out = frame.pixel(x, y);
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
            out[3] = 255;
        }
    }
    return frame;
}

TEST_F(commands_test, colour_checks_reports_the_console_mean_and_the_ready_pixel_at_1440_and_1080) {
    cv::Mat check(1, 1, CV_8UC3, cv::Scalar(77, 107, 255));
    cv::cvtColor(check, check, cv::COLOR_BGR2HSV);
    ASSERT_EQ(check.at<cv::Vec3b>(0, 0), cv::Vec3b(5, 178, 255));
    connect_with_commands();
    struct size_case {
        int width, height, strip_y;
        cv::Point ready;
    };
    for (const auto& c : {size_case{2560, 1440, 1419, {705, 290}}, size_case{1920, 1080, 1059, {528, 217}}}) {
        source::utility::vision_seams::set_geometry(c.width, c.height);
        desk->set_screen(calibration_screen(c.width, c.height, c.strip_y, c.ready));
        EXPECT_EQ(answer_text(command("colour_checks")), "console mean output 56.0 orange pixel [  5 178 255]")
            << c.width;
    }
}

}  // namespace
}  // namespace engine_test
