// Files the launcher reads that are no use to it: one nested far deeper than any real file
// (which ended the launcher without a word), and settings that are JSON but no object.
#include <gtest/gtest.h>

#include <QApplication>

#include "common/testing/read_cases.hpp"
#include "launcher_fixture.hpp"
#include "pages/settings_store.hpp"
#include "startup/startup.hpp"
#include "utilities/json_store.hpp"
#include "window/engine_output.hpp"
#include "window/torvanekbot.hpp"

namespace {

namespace fs = std::filesystem;
using launcher::json_store_error;

constexpr const char* TOO_DEEP = "nested deeper than 256 levels";

class NestedFiles : public launcher_test::installation {};

TEST_F(NestedFiles, EveryReaderRefusesTheFileNamingItAndKeepsItsBytes) {
    const std::string deep = common::testing::deeply_nested();
    struct reader {
        fs::path file;
        std::function<void(const fs::path&)> read;
    };
    const auto list = [](const fs::path& file) { (void)launcher::load_json(file, common::json::array()); };
    const std::vector<reader> readers = {
        {paths().SETTINGS_FILE, [](const fs::path& file) { (void)launcher::settings_rules::load_settings_record(file); }},
        {paths().PEGO_FILE, list},
        {paths().DUDEZ_FILE, list},
        {paths().JSON_DIR / "stations_official.json", list},
        {paths().APP_STATE_FILE, [](const fs::path& file) { (void)launcher::load_json(file, common::json::object()); }},
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(r.file.string());
        write(r.file, deep);
        try {
            r.read(r.file);
            ADD_FAILURE() << "read";
        } catch (const json_store_error& e) {
            EXPECT_EQ(e.path(), r.file);
            EXPECT_NE(std::string(e.what()).find(r.file.string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(TOO_DEEP), std::string::npos) << e.what();
        }
        EXPECT_EQ(read(r.file), deep);
        fs::remove(r.file);
    }
}

TEST_F(NestedFiles, TheStartReportsTheFileAndEndsWithOne) {
    for (const fs::path& file : {paths().SETTINGS_FILE, paths().APP_STATE_FILE}) {
        SCOPED_TRACE(file.string());
        const std::string deep = common::testing::deeply_nested();
        write(file, deep);
        launcher::testing::unsettle_theme();
        launcher::startup_options o;
        o.launcher_dir = root;
        o.temp_dir = root / "tmp";
        std::string reported;
        o.report_unusable_file = [&](const json_store_error& e) { reported = e.path().string() + " | " + e.what(); };
        o.on_shown = [](launcher::TorvanekBot&) { ADD_FAILURE() << "the window was shown"; };
        EXPECT_EQ(launcher::start(*static_cast<QApplication*>(QCoreApplication::instance()), o), 1);
        EXPECT_NE(reported.find(file.string()), std::string::npos) << reported;
        EXPECT_NE(reported.find(TOO_DEEP), std::string::npos) << reported;
        EXPECT_EQ(read(file), deep);
        fs::remove(file);
    }
}

// The engine's status line is read like a file: a deep one is no status.
TEST_F(NestedFiles, AStatusLineNestedTooDeepIsNoStatus) {
    const std::string deep(100000, '[');
    EXPECT_FALSE(launcher::classify_engine_line(QString::fromStdString("STATUS_JSON:" + deep + std::string(100000, ']'))));
    const auto fine = launcher::classify_engine_line(QStringLiteral("STATUS_JSON:{\"running\": true}"));
    ASSERT_TRUE(fine);
    EXPECT_TRUE(fine->snapshot);
}

TEST_F(NestedFiles, SettingsThatAreNoObjectAreRefused) {
    for (const char* bytes : {"[1, 2]", "[]", "5", "\"text\"", "true", "null"}) {
        SCOPED_TRACE(bytes);
        write(paths().SETTINGS_FILE, bytes);
        try {
            (void)launcher::settings_rules::load_settings_record(paths().SETTINGS_FILE);
            ADD_FAILURE() << "read";
        } catch (const json_store_error& e) {
            EXPECT_EQ(e.path(), paths().SETTINGS_FILE);
            EXPECT_NE(std::string(e.what()).find("the settings are not a JSON object"), std::string::npos) << e.what();
        }
        EXPECT_EQ(read(paths().SETTINGS_FILE), bytes);
    }
}

}  // namespace
