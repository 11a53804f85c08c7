/*
 * Takes screenshots of a small fake screen through the log handler and inspects the folder it
 * fills. The fixture sets up the monitor, the picture and the clock before it adds the handler, so
 * file names, times and pixels are known in advance. An error record leads to an image, a line in
 * the index and a clean-up of old and half-written files. The tests then cover when a shot is held
 * back, what happens if the capture fails, and how a message and a function name become parts of a
 * file name.
 */
#include <opencv2/imgcodecs.hpp>

#include "engine_test_support.hpp"
#include "platform/files.hpp"

namespace engine_test {
namespace {

constexpr double AT_14_03_07 = platform::fake::desktop::start_wall_time + 14 * 3600 + 3 * 60 + 7;

class error_screenshot_test : public engine_test {
protected:
    void SetUp() override {
        engine_test::SetUp();
        // The monitor and the image have the same size, 64 by 36, so the shot covers the whole
        // picture.
        desk->set_monitors({platform::monitor{0, 0, 64, 36}});
        platform::image frame(64, 36);
        frame.fill(20, 40, 200);  // blue, green, red: a red screen
        desk->set_screen(frame);
        // Fixes the time stamp that goes into file names and index lines.
        desk->advance(AT_14_03_07 - platform::time_now());
        // A new handler for each test, so neither the wait after a shot nor the last error carries
        // over.
        shots = std::make_shared<logs::ErrorScreenshotHandler>();
        logs::logger.add_handler(shots);
    }
    void TearDown() override {
        // Removed before the base TearDown, which resets logging and deletes the folder the shots
        // are in.
        logs::logger.remove_handler(shots);
        engine_test::TearDown();
    }

    static std::vector<std::string> images() {
        std::vector<std::string> names;
        // The handler makes the folder only when it needs it, so a missing one counts as no
        // images.
        if (!fs::exists(logs::SCREENSHOT_DIR)) return names;
        for (const auto& entry : fs::directory_iterator(logs::SCREENSHOT_DIR)) {
            const auto name = entry.path().filename().string();
            // Case matters here: index.txt, .tmp files and names ending in .JPG are left out.
            if (name.ends_with(".jpg")) names.push_back(name);
        }
        // Directory order is not defined. The names start with date and time, so sorting puts the
        // oldest first.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::shared_ptr<logs::ErrorScreenshotHandler> shots;
};

// The name of this function is part of the expected file name and index line, so renaming it would
// break those checks.
void open() { logs::logger.error("unable to open up the objects inventory"); }

TEST_F(error_screenshot_test, an_error_saves_a_half_size_jpeg_and_an_index_line) {
    open();
    const std::string name = "20260101_140307_ERROR_open_unable_to_open_up_the_objects_inventory.jpg";
    ASSERT_EQ(images(), std::vector<std::string>{name});
    const std::string bytes = read_file(fs::path(logs::SCREENSHOT_DIR) / name);
    const cv::Mat picture = cv::imdecode(std::vector<unsigned char>(bytes.begin(), bytes.end()), cv::IMREAD_COLOR);
    // Half of 64 by 36.
    ASSERT_EQ(picture.cols, 32);
    ASSERT_EQ(picture.rows, 18);
    // Row 9, column 16 is the middle of the picture. JPEG loses some detail, so each colour may be
    // up to 8 off.
    const auto pixel = picture.at<cv::Vec3b>(9, 16);  // blue, green, red
    EXPECT_NEAR(pixel[2], 200, 8);
    EXPECT_NEAR(pixel[0], 20, 8);
    EXPECT_EQ(read_file(fs::path(logs::SCREENSHOT_DIR) / "index.txt"),
              "2026-01-01 14:03:07\tERROR\topen\tunable to open up the objects inventory\t" + name + "\r\n");
    EXPECT_FALSE(shots->last_error().has_value());
}

TEST_F(error_screenshot_test, levels_below_error_never_shoot) {
    logs::logger.warning("a warning");
    logs::logger.info("an info");
    EXPECT_TRUE(images().empty());
    logs::logger.critical("a critical record");
    EXPECT_EQ(images().size(), 1u);
}

// The second error comes at 4.9 s and is not shot. The third comes at 5.0 s and is, although only
// 0.1 s after the second, so a record that was held back does not start the wait again.
TEST_F(error_screenshot_test, at_most_one_shot_per_five_seconds) {
    logs::logger.error("first");
    desk->advance(4.9);
    logs::logger.error("second");
    EXPECT_EQ(images().size(), 1u);
    desk->advance(0.1);  // 5.0 s after the first
    logs::logger.error("third");
    EXPECT_EQ(images().size(), 2u);
    EXPECT_TRUE(images()[1].ends_with("_ERROR_TestBody_third.jpg")) << images()[1];
}

// These two messages are critical but report success, so they are told apart by their text. The
// attempt time stays at 0, which is why an error one second later is shot.
TEST_F(error_screenshot_test, success_notices_are_not_shot_and_do_not_hold_off_the_next) {
    logs::logger.critical("we are in the render pod now");
    logs::logger.critical("bot has joined back into the server");
    EXPECT_TRUE(images().empty());
    EXPECT_EQ(shots->last_attempt(), 0.0);
    desk->advance(1);
    logs::logger.error("a real failure");
    EXPECT_EQ(images().size(), 1u);
}

// With no monitor the capture fails, but the log line is still written and the reason is kept in
// last_error. The attempt counts for the five-second wait, so two seconds later nothing is taken
// even though the monitor is back.
TEST_F(error_screenshot_test, a_failed_capture_is_kept_and_still_holds_off_the_next) {
    logs::load();
    desk->set_monitors({});
    logs::logger.error("no monitor");
    EXPECT_TRUE(images().empty());
    ASSERT_TRUE(shots->last_error().has_value());
    EXPECT_NE(shots->last_error()->find("monitor 1"), std::string::npos);
    EXPECT_NE(read_file(logs::LOG_FILE).find(" - ERROR - TestBody - no monitor\r\n"), std::string::npos);

    desk->set_monitors({platform::monitor{0, 0, 64, 36}});
    desk->advance(2);
    logs::logger.error("within five seconds of the failed attempt");
    EXPECT_TRUE(images().empty());
}

TEST_F(error_screenshot_test, the_newest_hundred_are_kept) {
    fs::create_directories(logs::SCREENSHOT_DIR);
    for (int i = 0; i < 100; ++i) {
        char name[64];
        // The seconds wrap after 59, so number 60 shares its time with number 0; the counter in
        // the name keeps all hundred apart and makes old_000 the first in order.
        std::snprintf(name, sizeof name, "20250101_0000%02d_ERROR_old_%03d.jpg", i % 60, i);
        write_file(fs::path(logs::SCREENSHOT_DIR) / name, "x");
    }
    // Sorts before all the others, so it would be the first to go if upper-case endings were
    // counted.
    write_file(fs::path(logs::SCREENSHOT_DIR) / "00000000_000000_ERROR_upper.JPG", "x");
    open();
    const auto kept = images();
    // A hundred old images and one new one make 101, so exactly one is dropped: old_000 goes, and
    // old_001 and the new shot stay.
    EXPECT_EQ(kept.size(), 100u);
    EXPECT_EQ(std::find(kept.begin(), kept.end(), "20250101_000000_ERROR_old_000.jpg"), kept.end());
    EXPECT_NE(std::find(kept.begin(), kept.end(), "20250101_000001_ERROR_old_001.jpg"), kept.end());
    EXPECT_TRUE(kept.back().starts_with("20260101_140307_ERROR_open_"));
    EXPECT_TRUE(fs::exists(fs::path(logs::SCREENSHOT_DIR) / "00000000_000000_ERROR_upper.JPG"));
}

// A killed engine leaves its half-written shot as ".<name>.<pid>.<count>.tmp"; the next shot
// clears every such file whose writer no longer runs, whatever shot it was for.
TEST_F(error_screenshot_test, a_shot_removes_what_killed_engines_left_half_written) {
    const fs::path folder(logs::SCREENSHOT_DIR);
    fs::create_directories(folder);
    // Only this process is registered besides the engine itself, so 7001 and 7002 below count as
    // gone.
    desk->add_process({.pid = 7100, .name = "quorvel.exe", .executable_path = ""});  // another engine, still writing
    // The engine's own number is in use, but a file bearing it before the first shot was left by
    // an earlier process, so it has to go too.
    const std::string self = std::to_string(platform::current_process_id());
    const std::vector<std::string> left = {
        ".20260101_120000_ERROR_open_unable_to_open.jpg.7001.0.tmp",  // its writer was killed
        ".20260101_120005_ERROR_pick_up.jpg.7002.3.tmp",
        ".20260101_120010_ERROR_a.jpg." + self + ".0.tmp",  // an earlier engine of this pid
    };
    // Kept in turn because the writer still runs, the name does not fit the pattern, it has no
    // process number and count, or it is a finished image.
    const std::vector<std::string> kept = {
        ".20260101_120015_ERROR_b.jpg.7100.0.tmp", "notes.tmp", ".20260101_120020_ERROR_c.jpg.tmp",
        "20260101_120025_ERROR_d.jpg",
    };
    for (const auto& name : left) write_file(folder / name, "\xFF\xD8half");
    for (const auto& name : kept) write_file(folder / name, "kept");

    open();
    for (const auto& name : left) EXPECT_FALSE(fs::exists(folder / name)) << name;
    for (const auto& name : kept) EXPECT_EQ(read_file(folder / name), "kept") << name;
    // The finished image that was already there and the new one; the .tmp files do not count.
    EXPECT_EQ(images().size(), 2u);
}

// Tabs and line breaks inside a message are written as \t, \n and \r, and a backslash is doubled
// so that it cannot be read as one of them. Four tabs and one line feed then prove five fields on
// one line.
TEST_F(error_screenshot_test, index_messages_keep_five_fields) {
    logs::logger.error("path C:\\bot\tfailed\nsecond line\r");
    const std::string index = read_file(fs::path(logs::SCREENSHOT_DIR) / "index.txt");
    EXPECT_NE(index.find("\tpath C:\\\\bot\\tfailed\\nsecond line\\r\t"), std::string::npos) << index;
    EXPECT_EQ(std::count(index.begin(), index.end(), '\t'), 4);
    EXPECT_EQ(std::count(index.begin(), index.end(), '\n'), 1);
}

// Runs of other characters become one underscore, and underscores at the ends are trimmed. The
// text is cut at 60 characters and trimmed after that: 59 letters and " b" would end in an
// underscore at 60, so only the 59 letters remain. If nothing is left, the slug is "error".
TEST_F(error_screenshot_test, slugs) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"unable to open up the objects inventory", "unable_to_open_up_the_objects_inventory"},
        {"we were unable to get into the tekpod after 3 attempts pausing execution to avoid unbreakable loops",
         "we_were_unable_to_get_into_the_tekpod_after_3_attempts_pausi"},
        {"", "error"},
        {" ... !!! ", "error"},
        {"two   __ words", "two_words"},
        {"تنفيذ المهمة: pego", "pego"},
        {std::string(59, 'a') + " b", std::string(59, 'a')},
        {"_lead and trail_", "lead_and_trail"},
    };
    for (const auto& [message, slug] : cases) EXPECT_EQ(logs::screenshot_slug(message), slug) << message;
}

// Unlike the slug, underscores at the ends stay, as in "__init__". Brackets and letters outside
// ASCII are dropped, and a name with nothing left becomes "module".
TEST_F(error_screenshot_test, function_parts) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"open", "open"}, {"<lambda>", "lambda"}, {"", "module"}, {"<>", "module"},
        {"__init__", "__init__"}, {"بيغو", "module"}, {"get_yaw_pitch2", "get_yaw_pitch2"},
    };
    for (const auto& [function, part] : cases) EXPECT_EQ(logs::screenshot_function_part(function), part) << function;
}

}  // namespace
}  // namespace engine_test
