/*
 * Checks the log from a call on a logger to the bytes in the file, along with the helpers that
 * name levels, functions and exceptions. Most tests load the log first, write through a logger and
 * read the file back from the temporary folder. The clock is set only where a whole line is
 * compared; elsewhere the time is left out of the check. Records written straight from a test
 * carry the function name TestBody, which is what the test framework calls the body of each test.
 */
#include "engine_test_support.hpp"

namespace engine_test {
namespace {

// 2026-01-01 14:03:07 in the fake's local time zone.
constexpr double AT_14_03_07 = platform::fake::desktop::start_wall_time + 14 * 3600 + 3 * 60 + 7;

class dudezlogs_test : public engine_test {
protected:
    // Moves the fake clock by the difference from its present time, so the target is an absolute
    // time and not a step.
    void at_wall_time(double wall) { desk->advance(wall - platform::time_now()); }
};

// A free function, so that the record carries a name of its own instead of TestBody.
void open_up_the_inventory() { logs::logger.error("unable to open up the objects inventory"); }

TEST_F(dudezlogs_test, a_record_line_has_time_level_function_and_message) {
    logs::load();
    at_wall_time(AT_14_03_07);
    open_up_the_inventory();
    // Compares the whole file, which also shows that loading writes no line of its own.
    EXPECT_EQ(read_file(logs::LOG_FILE), "14:03:07 - ERROR - open_up_the_inventory - unable to open up the objects inventory\r\n");
}

// A lone line feed becomes CR LF, while a pair that is already there is not given a second CR.
// Text outside ASCII goes through unchanged.
TEST_F(dudezlogs_test, every_line_break_is_cr_lf) {
    logs::load();
    at_wall_time(AT_14_03_07);
    logs::logger.info("first\nsecond\r\nthird");
    logs::logger.warning("تنفيذ المهمة: بيغو");
    EXPECT_EQ(read_file(logs::LOG_FILE),
              "14:03:07 - INFO - TestBody - first\r\nsecond\r\nthird\r\n"
              "14:03:07 - WARNING - TestBody - تنفيذ المهمة: بيغو\r\n");
}

TEST_F(dudezlogs_test, loading_empties_the_log_and_needs_its_folder) {
    write_file(logs::LOG_FILE, "old run\r\n");
    logs::load();
    EXPECT_EQ(read_file(logs::LOG_FILE), "");

    // Logging goes back to its initial state before the folder is removed, so the second load
    // starts afresh. It must throw and not create the folder itself.
    logs::restore_initial_configuration();
    fs::remove_all("source/logs");
    EXPECT_THROW(logs::load(), std::runtime_error);
    EXPECT_FALSE(fs::exists("source/logs"));
}

TEST_F(dudezlogs_test, records_after_the_file_is_emptied_start_at_its_beginning) {
    logs::load();
    logs::logger.info("before");
    logs::empty_log_file();
    logs::logger.info("after");
    const std::string text = read_file(logs::LOG_FILE);
    EXPECT_EQ(text.find("before"), std::string::npos);
    // The time "HH:MM:SS" takes eight characters, so finding the rest at 8 proves that the line
    // starts at byte 0, with no gap where the old text was.
    EXPECT_EQ(text.rfind(" - INFO - TestBody - after\r\n"), 8u);
}

// A template trace is dropped before it reaches either the file or the captured records, while
// debug records pass.
TEST_F(dudezlogs_test, thresholds_drop_template_traces) {
    logs::load();
    logs::logger.template_("match 0.93 for inventory");
    logs::logger.debug("debug reaches the file");
    EXPECT_EQ(read_file(logs::LOG_FILE).find("match"), std::string::npos);
    EXPECT_NE(read_file(logs::LOG_FILE).find(" - DEBUG - "), std::string::npos);
    EXPECT_TRUE(messages_at(logs::TEMPLATE_LEVEL).empty());

    logs::logger.set_level(logs::TEMPLATE_LEVEL);
    logs::logger.template_("now it is written");
    // The logger is shared by the whole process, so its usual level is put back at once.
    logs::logger.set_level(logs::logging_level);
    EXPECT_NE(read_file(logs::LOG_FILE).find(" - TEMPLATE - TestBody - now it is written"), std::string::npos);
}

// An error from another logger is written to the file, yet the screenshot folder is never made. A
// logger whose name starts with "Dudez." behaves the same way here.
TEST_F(dudezlogs_test, other_loggers_reach_the_same_file_without_screenshots) {
    logs::load();
    const auto reconnect = logs::get_logger("reconnect");
    reconnect.error("the server list did not load");
    logs::get_logger("Dudez.vision").info("below Dudez");
    const std::string text = read_file(logs::LOG_FILE);
    EXPECT_NE(text.find(" - ERROR - TestBody - the server list did not load\r\n"), std::string::npos);
    EXPECT_NE(text.find(" - INFO - TestBody - below Dudez\r\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(logs::SCREENSHOT_DIR));
}

// An exception from one handler must not reach the code that logs. It ends up as a single line on
// standard error, and the record is still captured.
TEST_F(dudezlogs_test, a_failing_handler_is_reported_and_the_others_still_write) {
    struct broken : logs::handler {
        void emit(const logs::log_record&) override { throw std::runtime_error("disk full"); }
    };
    auto failing = std::make_shared<broken>();
    logs::logger.add_handler(failing);
    logs::logger.info("still captured");
    // Taken off before the next checks, so that no later record adds a second line to standard
    // error.
    logs::logger.remove_handler(failing);
    EXPECT_EQ(messages_at(logs::INFO_LEVEL), std::vector<std::string>{"still captured"});
    ASSERT_EQ(stderr_lines().size(), 1u);
    EXPECT_NE(stderr_lines()[0].find("disk full"), std::string::npos);
}

TEST_F(dudezlogs_test, level_names) {
    EXPECT_EQ(logs::level_name(5), "TEMPLATE");
    EXPECT_EQ(logs::level_name(40), "ERROR");
    // A number without a name still gets a readable text, so an unusual level does not fail.
    EXPECT_EQ(logs::level_name(33), "Level 33");
}

// The name is what stands between the last scope and the parameter list. The map case has spaces,
// commas and brackets in its return type and a scope inside its parameters, and the wait case has
// a template note at the end; none of these may be mistaken for the name.
TEST_F(dudezlogs_test, bare_function_names) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"void source::ASA::inventories::open()", "open"},
        {"int main()", "main"},
        {"void source::task_manager::task_scheduler::execute_task(double)", "execute_task"},
        {"std::map<int, std::basic_string<char> > source::x::load(const std::string&)", "load"},
        {"void source::x::wait(T) [with T = std::pair<int, int>]", "wait"},
        {"open", "open"},
    };
    for (const auto& [signature, bare] : cases) EXPECT_EQ(logs::bare_function_name(signature), bare) << signature;
}

TEST_F(dudezlogs_test, traceback_names_kind_message_and_causes) {
    try {
        try {
            throw std::out_of_range("room 3");
        } catch (...) {
            // Wraps the out_of_range that is being handled, so the text has to name the outer
            // error first and then its cause.
            std::throw_with_nested(std::runtime_error("dudez visit failed"));
        }
    } catch (...) {
        const std::string text = logs::traceback_text(std::current_exception(), "dudez.execute()");
        EXPECT_NE(text.find("  raised inside dudez.execute()\n"), std::string::npos) << text;
        // The thrown object is of a library type derived from runtime_error, whose printed name
        // varies, so only this part of it is looked for.
        EXPECT_NE(text.find("runtime_error"), std::string::npos) << text;
        EXPECT_NE(text.find(": dudez visit failed"), std::string::npos) << text;
        EXPECT_NE(text.find("\n  raised from std::out_of_range: room 3"), std::string::npos) << text;
    }
    try {
        // An int carries no message, so a fixed text has to stand in for one.
        throw 42;
    } catch (...) {
        EXPECT_EQ(logs::describe_exception(std::current_exception()), "unknown error");
    }
}

}  // namespace
}  // namespace engine_test
