/*
 * Checks the polling helpers that ask a test function again and again until its answer changes or
 * the polls run out, and the bulk confirmation dialog built on them. The fake desktop records
 * sleeps as events, so the tests count polls and requested seconds. A wait asks in a loop, sleeps
 * 0.05 seconds between polls, and asks once more at the end for the value it returns. The dialog
 * tests replace the click and point lookups through seams, so a click can remove the dialog from
 * the shown frame.
 */
#include <optional>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "vision_test_support.hpp"

namespace vision_test {
namespace {

class waits : public vision_fixture {
protected:
    std::vector<double> sleeps() const {
        std::vector<double> out;
        for (const auto& e : desk->events_of(platform::fake::event_kind::sleep)) out.push_back(e.seconds);
        return out;
    }
};

struct count_case {
    double lag;
    double sleep_amount;
    std::size_t sleeps;
    int calls;
};

// The bound is 20 x lag x sleep_amount polls, so 1.5 x 2 gives 60. A run with n sleeps makes n + 2
// calls: n + 1 in the loop and the final one. A bound of zero or less still asks twice.
TEST_F(waits, a_wait_that_runs_out_counts_polls_not_time) {
    const count_case cases[] = {
        {1.0, 1, 20, 22},  {1.5, 2, 60, 62}, {1.31, 1, 27, 29},  // bound 26.2: the 27th poll is still below it
        {1.0, 0, 0, 2},    {1.0, -1, 0, 2},  {0.0, 5, 0, 2},
    };
    for (const auto& c : cases) {
        desk->clear_events();
        seams::set_lag_offset(c.lag);
        int calls = 0;
        const bool result = tpl::template_await_true([&] { return ++calls < 0; }, c.sleep_amount);
        EXPECT_FALSE(result);
        EXPECT_EQ(calls, c.calls) << c.lag << " x " << c.sleep_amount;
        const auto slept = sleeps();
        EXPECT_EQ(slept.size(), c.sleeps) << c.lag << " x " << c.sleep_amount;
        for (const double s : slept) EXPECT_DOUBLE_EQ(s, 0.05);
    }
}

// The value that ended the loop is thrown away and the test is asked afresh, so a test function
// with side effects runs them once more than a reader might expect.
TEST_F(waits, a_test_that_holds_at_once_is_asked_twice_and_the_second_answer_returned) {
    int calls = 0;
    const auto answers = [&] { return ++calls == 1 ? 1 : 7; };  // 1 equals true
    EXPECT_EQ(tpl::template_await_true(answers, 1), 7);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(sleeps().empty());
}

TEST_F(waits, await_false_stops_when_the_state_goes) {
    int calls = 0;
    // Calls 1 to 4 are true and each is followed by a sleep, call 5 ends the loop and call 6
    // supplies the result.
    const bool still_there = tpl::template_await_false([&] { return ++calls < 5; }, 1);
    EXPECT_FALSE(still_there);
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(sleeps().size(), 4u);
    EXPECT_NEAR(desk->slept(), 0.2, 1e-9);
}

TEST_F(waits, numbers_equal_to_false_keep_waiting_and_nothing_ends_it_at_once) {
    int calls = 0;
    // Two answers of 0.0 cost a sleep each, the third call gives 2.5 and ends the loop, and the
    // fourth is returned.
    EXPECT_EQ(tpl::template_await_true([&] { return ++calls < 3 ? 0.0 : 2.5; }, 1), 2.5);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(sleeps().size(), 2u);

    desk->clear_events();
    calls = 0;
    const std::optional<bool> none = tpl::template_await_true(
        [&]() -> std::optional<bool> {
            ++calls;
            return std::nullopt;
        },
        1);
    EXPECT_FALSE(none.has_value());
    EXPECT_EQ(calls, 2);  // one loop call, then the final one
    EXPECT_TRUE(sleeps().empty());
}

TEST_F(waits, extra_arguments_reach_every_call) {
    std::vector<std::pair<std::string, double>> seen;
    const auto test = [&](const std::string& name, double threshold) {
        seen.emplace_back(name, threshold);
        return false;
    };
    // 20 x 0.1 x 1 gives a bound of 2 polls, hence the four calls expected below.
    seams::set_lag_offset(0.1);
    tpl::template_await_true(test, 1, std::string("bulk_confirm"), 0.8);
    ASSERT_EQ(seen.size(), 4u);
    for (const auto& s : seen) EXPECT_EQ(s, (std::pair<std::string, double>{"bulk_confirm", 0.8}));
}

TEST_F(waits, an_error_of_the_test_ends_the_wait) {
    int calls = 0;
    EXPECT_THROW(tpl::template_await_true(
                     [&]() -> bool {
                         if (++calls == 3) throw std::runtime_error("capture failed");
                         return false;
                     },
                     1),
                 std::runtime_error);
    // The third call throws after two sleeps. No final call follows, so the error reaches the
    // caller as it is.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(sleeps().size(), 2u);
}

// Adds a dialog that can be drawn and clicked away. The click handler records the point and,
// unless told otherwise, shows the bare ground, which is what ends the second wait.
class bulk_confirm : public waits {
protected:
    void SetUp() override {
        waits::SetUp();
        seams::set_click_handler([this](int x, int y) {
            clicks.emplace_back(x, y);
            if (dialog_goes_on_click) show(ground());
        });
        seams::set_pixel_loc_handler([](const std::string& name) {
            if (name == "bulk_confirm_accept_x") return 1133;
            if (name == "bulk_confirm_accept_y") return 973;
            // Any other point name fails loudly, so asking for a wrong one cannot pass unnoticed.
            throw std::runtime_error("no point " + name);
        });
    }

    cv::Mat ground() const { return cv::Mat(1440, 2560, CV_8UC3, cv::Scalar(20, 40, 60)); }

    cv::Mat with_dialog() const {
        cv::Mat screen = ground();
        // This is the "bulk_confirm" box of the 1440 table. The templates below are cut from
        // inside it, at (1000, 940), so they match exactly.
        noise(600, 88, 3).copyTo(screen(cv::Rect(980, 930, 600, 88)));
        return screen;
    }

    std::vector<std::pair<int, int>> clicks;
    bool dialog_goes_on_click = true;
};

TEST_F(bulk_confirm, without_its_image_nothing_is_captured) {
    show(with_dialog());
    tpl::accept_bulk_confirm();
    EXPECT_TRUE(desk->captures().empty());
    EXPECT_TRUE(clicks.empty());
}

TEST_F(bulk_confirm, at_a_custom_size_without_its_region_nothing_is_captured) {
    use_size(3440, 1440);
    // The image exists but the region was never captured. accept_bulk_confirm() returns quietly
    // here instead of letting the lookup error out.
    write_template("bulk_confirm", noise(100, 40, 3));
    tpl::accept_bulk_confirm();
    EXPECT_TRUE(desk->captures().empty());
    EXPECT_TRUE(clicks.empty());
}

TEST_F(bulk_confirm, a_shown_dialog_is_accepted_with_one_click) {
    const cv::Mat screen = with_dialog();
    show(screen);
    write_template("bulk_confirm", screen(cv::Rect(1000, 940, 200, 60)).clone());
    tpl::accept_bulk_confirm();
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{1133, 973}}));
    const auto debug = records_at(logs::DEBUG_LEVEL);
    ASSERT_EQ(debug.size(), 1u);
    EXPECT_EQ(debug[0].message, "bulk transfer/drop confirmation shown - accepting it");
    // Found at once (two calls), then gone at the first poll after the click (two calls).
    EXPECT_EQ(desk->captures().size(), 4u);
    EXPECT_TRUE(sleeps().empty());
}

TEST_F(bulk_confirm, a_dialog_that_stays_is_waited_for_two_seconds_times_lag_and_left) {
    dialog_goes_on_click = false;
    seams::set_lag_offset(1.5);
    const cv::Mat screen = with_dialog();
    show(screen);
    write_template("bulk_confirm", screen(cv::Rect(1000, 940, 200, 60)).clone());
    tpl::accept_bulk_confirm();
    EXPECT_EQ(clicks.size(), 1u);
    // 20 x 1.5 x 2 = 60 sleeps, all from the wait after the click, since the dialog was found at
    // once. The click is not repeated.
    EXPECT_EQ(sleeps().size(), 60u);
}

TEST_F(bulk_confirm, no_dialog_means_no_click_after_one_second_times_lag) {
    show(ground());
    write_template("bulk_confirm", with_dialog()(cv::Rect(1000, 940, 200, 60)).clone());
    tpl::accept_bulk_confirm();
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(sleeps().size(), 20u);
    EXPECT_TRUE(records_at(logs::DEBUG_LEVEL).empty());
}

}  // namespace
}  // namespace vision_test
