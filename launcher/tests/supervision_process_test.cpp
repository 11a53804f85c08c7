// The supervision with real processes: a stand-in engine (a mode of this test program) whose
// child keeps the output open, the real quorvel failing at its start, and snapshot lines as
// the engine library's own scheduler prints them.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QTextEdit>
#include <QWidget>

#include "process_gone.hpp"
#include "launcher_fixture.hpp"
#include "platform/backend.hpp"
#include "platform/fake.hpp"
#include "utilities/text_direction.hpp"
#include "widgets/seams.hpp"
#include "pages/control_page.hpp"
#include "window/torvanekbot.hpp"
#include "common/paths.hpp"

namespace {

namespace fs = std::filesystem;
using launcher::TorvanekBot;

// When this is set in the environment, the test program plays the engine and does not test. Its
// value is the mode: "stay" keeps it alive after its output, and other values let it end at once.
constexpr const char* stand_in_variable = "QV_STAND_IN_ENGINE";

// A started process is given longer than the window's own posts.
bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    return launcher_test::spin_until(done, limit);
}

using launcher_test::gone;

// The stand-in engine: a line, a snapshot, a child that keeps the output, then its own end.
TEST(StandInEngine, PrintsStartsAHolderAndEnds) {
    // In an ordinary test run the variable is absent and this case must skip, or the test program
    // itself would fork a sleeper and leave through _Exit before the other tests ran.
    if (!qEnvironmentVariableIsSet(stand_in_variable)) GTEST_SKIP() << "runs only as the stand-in engine";
    std::printf("stand-in engine started\n");
    std::printf("STATUS_JSON: {\"waiting\": [{\"name\": \"p1\", \"remaining\": 30}], \"active\": [], \"counts\": {}, "
                "\"running\": null, \"current\": \"\"}\n");
    // The output is a pipe when the launcher runs this, so stdio holds the text back until its
    // buffer fills. The exit through _Exit does not empty that buffer, so each flush here is what
    // makes the lines reach the launcher.
    std::fflush(stdout);
    // The child inherits the write end of the output pipe and keeps it for up to 300 seconds. The
    // reader therefore sees no end of output when the parent has gone, which is the state the
    // delayed end notice is tested with. The parent prints the child's process id so the test can
    // find it and end it.
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::execlp("sleep", "sleep", "300", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::printf("holder %d\n", static_cast<int>(holder));
    std::fflush(stdout);
    if (qgetenv(stand_in_variable) == "stay") ::pause();  // until it is ended
    std::_Exit(0);
}

class RealEngine : public launcher_test::installation {
protected:
    void SetUp() override {
        // Google Test still calls TearDown after a skip in SetUp. TearDown tests the same variable
        // for that reason, so the base fixture is not taken down when it was never set up.
        if (qEnvironmentVariableIsSet(stand_in_variable)) GTEST_SKIP();
        installation::SetUp();
        // The desktop-less backend: no hotkey of this test reaches a real desktop.
        if (const char* display = std::getenv("DISPLAY")) saved_display_ = display;
        ::unsetenv("DISPLAY");
        platform::install(platform::make_default_backend());
        launcher::settle_theme();
        fs::create_directories(paths().ENGINE_EXE.parent_path());
        write(paths().APP_STATE_FILE, R"({"compact_on_start": false})");
    }
    void TearDown() override {
        // The window object goes before the widget it was built on, and both go before the manual
        // timers they may still have work queued on.
        bot.reset();
        root.reset();
        timers.reset();
        if (!qEnvironmentVariableIsSet(stand_in_variable)) installation::TearDown();
        platform::fake::install();
        if (saved_display_) ::setenv("DISPLAY", saved_display_->c_str(), 1);
    }
    TorvanekBot& make() {
        timers = std::make_unique<launcher::widgets::testing::manual_timers>();
        root = std::make_unique<QWidget>();
        bot = std::make_unique<TorvanekBot>(root.get());
        return *bot;
    }
    void stand_in_engine(const std::string& mode = "1") {
        write(paths().ENGINE_EXE, "#!/bin/sh\n" + std::string(stand_in_variable) + "=" + mode + " exec '" +
                                      QCoreApplication::applicationFilePath().toStdString() +
                                      "' --gtest_filter=StandInEngine.* --gtest_brief=1\n");
        fs::permissions(paths().ENGINE_EXE, fs::perms::owner_all);
    }
    // Reads the process id after the word, for example 4121 from a line "holder 4121". It gives 0
    // while the line has not arrived, and the tests wait on that value.
    static pid_t holder_in(const QString& log) {
        const auto at = log.indexOf("holder ");
        return at < 0 ? 0 : log.mid(at + 7).section('\n', 0, 0).toInt();
    }
    // The text as a user copies it: the direction marks around each line left out.
    QString log() const { return launcher::without_direction_marks(bot->log_text->toPlainText()); }

    std::unique_ptr<launcher::widgets::testing::manual_timers> timers;
    std::unique_ptr<QWidget> root;
    std::unique_ptr<TorvanekBot> bot;
    std::optional<std::string> saved_display_;
};

TEST_F(RealEngine, AChildHoldingTheOutputDelaysTheEndNoticeUntilItEnds) {
    stand_in_engine();
    auto& b = make();
    b.start_bot();
    ASSERT_TRUE(b.process);
    ASSERT_TRUE(spin_until([&] { return holder_in(log()) != 0; })) << log().toStdString();
    const pid_t holder = holder_in(log());
    // Two ends are told apart here: the engine's process is over, but its output is still held
    // open by the sleeper. The wait of 300 ms below has a condition that is never true, so it just
    // lets posted events run, after which the status must still say running.
    ASSERT_TRUE(spin_until([&] { return !b.engine_running(); })) << "the stand-in itself has ended";
    EXPECT_EQ(b._current_task, "بانتظار المهمة الجاية") << "its snapshot reached the view";
    spin_until([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(b.status_var->get(), "شغّال") << "the output is still open";
    ::kill(holder, SIGKILL);
    EXPECT_TRUE(spin_until([&] { return b.status_var->get() == "متوقف"; }));
}

TEST_F(RealEngine, AStopEndsTheEngineAndWhatItStarted) {
    stand_in_engine("stay");
    auto& b = make();
    b.start_bot();
    ASSERT_TRUE(spin_until([&] { return holder_in(log()) != 0; })) << log().toStdString();
    const pid_t holder = holder_in(log());
    ASSERT_TRUE(b.engine_running());
    b.stop_bot();
    EXPECT_TRUE(spin_until([&] { return gone(holder); }));
    EXPECT_TRUE(log().contains("تم إيقاف البوت"));
    // Runs if the expectation above failed, so that a failing test does not leave a sleeper behind
    // for five minutes.
    if (!gone(holder)) ::kill(holder, SIGKILL);
}

TEST_F(RealEngine, TheRealEngineFailingAtItsStartShowsAnErrorAndAnAlert) {
    fs::copy_file(common::path_from_utf8(QV_QUORVEL_PROGRAM), paths().ENGINE_EXE, fs::copy_options::overwrite_existing);
    // Settings the engine takes, Discord off, and no source/logs folder.
    write(paths().SETTINGS_FILE, R"({
        "screen_resolution": "1440", "base_path": "C:/placeholder", "lag_offset": 1.0,
        "iguanadon": "iguanadon", "drop_off": "drop off", "bed_spawn": "render bed",
        "berry_station": "berries", "grindables": "grinder", "berry_type": "Mejoberry",
        "station_yaw": 0, "render_pushout": 90, "external_berry": false, "height_ele": 3,
        "height_grind": 2, "command_prefix": "!", "singleplayer": false, "server_number": "2154",
        "seeds_230": false, "side_crop_plot": false, "y_trap_bot": false,
        "log_channel_dudez": "", "log_active_queue": "", "log_wait_queue": "",
        "discord_api_key": "", "discord_enabled": false})");
    auto& b = make();
    b.start_bot();
    ASSERT_TRUE(spin_until([&] { return b.status_var->get() == "متوقف"; })) << log().toStdString();
    EXPECT_TRUE(log().contains("ERROR:")) << log().toStdString() << "|" << b.process->exit_code().value_or(-9);
    EXPECT_GE(b.error_count, 1);
    ASSERT_FALSE(b.alerts.empty());
    EXPECT_EQ(b.alerts.front().kind, "ERROR");
    EXPECT_TRUE(b.alerts.front().text.startsWith("ERROR:")) << b.alerts.front().text.toStdString();
    // The process object is still there after the engine ended by itself, which lets the exit code
    // be read. The failure must show in three places: the log, the alert list with its counter,
    // and this code.
    EXPECT_EQ(b.process->exit_code(), 1);
}

}  // namespace
