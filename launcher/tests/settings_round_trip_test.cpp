// What the pages write is what the engine loads: the engine's own settings reader reads the
// file back after the pages' saves.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "constants/default_tables.hpp"
#include "settings_fixture.hpp"
#include "source/settings.hpp"

namespace {

using common::json;

// Joins the two sides of the settings file: type_fields fills the launcher's fields, and
// engine_reads opens the saved file with the engine's reader, so a value the engine would refuse
// shows up as a throw.
class SettingsRoundTrip : public launcher_test::settings_window {
protected:
    // Every page built, the fields typed as a user would.
    void type_fields() {
        // Has to run first: station_yaw_var is null until the settings page is built, and the line
        // that sets it would dereference it.
        bot->_ensure_all_pages();
        text_field("lag_offset")->set("1.5");
        bot->station_yaw_var->set("90.5");
        text_field("log_channel_dudez")->set("123456789012345678 ");
        text_field("log_active_queue")->set(" 223456789012345678");
        text_field("log_wait_queue")->set("323456789012345678\t");
        text_field("discord_api_key")->set(QString::fromStdString(token));
    }
    source::settings::record engine_reads() {
        return source::settings::read_file(paths().SETTINGS_FILE);
    }
    // The trailing space must survive the round trip, since the key is kept as typed while the
    // channel ids lose their outer blanks. The leak checks search for the word inside it.
    const std::string token = "MTIzNDU2.secret-value ";
};

TEST_F(SettingsRoundTrip, TheEngineLoadsWhatThePagesSaved) {
    for (const bool singleplayer : {false, true}) {
        SCOPED_TRACE(singleplayer);
        json full = launcher::DEFAULT_SETTINGS();
        full["singleplayer"] = singleplayer;
        // The two worlds start with different yaws, so a save into the wrong one is visible. With
        // singleplayer on, 90.5 replaces the 20 and the official 10 must remain; with it off, the
        // reverse.
        full["station_yaw_official"] = 10;
        full["station_yaw_singleplayer"] = 20;
        write_settings(full);
        auto& b = make();
        type_fields();
        // Capture starts before the click because the save runs inside it; reading the captured
        // text also ends the capture.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        QTest::mouseClick(switch_of("discord_enabled"), Qt::LeftButton);  // off: saves everything
        const std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed.find("secret"), std::string::npos);
        for (const auto& t : toasts()) EXPECT_FALSE(t.message.contains(QStringLiteral("secret")));
        source::settings::record r;
        ASSERT_NO_THROW(r = engine_reads());
        EXPECT_FALSE(r.discord_enabled);
        EXPECT_EQ(r.lag_offset, 1.5);
        EXPECT_EQ(r.station_yaw, 90.5);
        EXPECT_EQ(r.singleplayer, singleplayer);
        EXPECT_EQ(r.log_channel_dudez, "123456789012345678");
        EXPECT_EQ(r.log_active_queue, "223456789012345678");
        EXPECT_EQ(r.log_wait_queue, "323456789012345678");
        EXPECT_EQ(r.discord_api_key, token);
        const json file = stored();
        EXPECT_EQ(file.at(singleplayer ? "station_yaw_official" : "station_yaw_singleplayer"), singleplayer ? 10 : 20);
        (void)b;
    }
}

TEST_F(SettingsRoundTrip, ASaveFromNothingIsLoadable) {
    auto& b = make();
    ASSERT_TRUE(b.save_settings(true));
    source::settings::record r;
    ASSERT_NO_THROW(r = engine_reads());
    EXPECT_EQ(r.lag_offset, 1.0);
    EXPECT_TRUE(r.discord_enabled);
    EXPECT_EQ(r.height_ele, 3);
}

TEST_F(SettingsRoundTrip, ALoneStationYawStaysWhatTheEngineReads) {
    json file = launcher::DEFAULT_SETTINGS();
    // With both profile keys gone, station_yaw is the sole source of the yaw, for the engine and
    // for the field alike.
    file.erase("station_yaw_singleplayer");
    file.erase("station_yaw_official");
    file["station_yaw"] = 45;
    write_settings(file);
    // Read before the window exists, as the baseline for the same check after the save.
    EXPECT_EQ(engine_reads().station_yaw, 45.0);
    auto& b = make();
    b._ensure_all_pages();
    QTest::mouseClick(switch_of("seeds_230"), Qt::LeftButton);  // another switch's flip saves all
    EXPECT_EQ(stored().at("seeds_230"), true);
    EXPECT_EQ(engine_reads().station_yaw, 45.0);
}

}  // namespace
