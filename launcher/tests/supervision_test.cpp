// The engine's supervision on the fake desktop: start, stop and the end notice, the reader's
// posts, the live log and alerts, the task list, compact mode, the hotkeys and the close flow.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "constants/palette.hpp"
#include "dialogs/compact_overlay.hpp"
#include "dialogs/toast.hpp"
#include "launcher_fixture.hpp"
#include "render_shots.hpp"
#include "platform/clock.hpp"
#include "platform/hotkeys.hpp"
#include "platform/window_show.hpp"
#include "utilities/json_store.hpp"
#include "utilities/text_direction.hpp"
#include "widgets/card_frame.hpp"
#include "dialogs/confirm_dialogs.hpp"
#include "widgets/ark_button.hpp"
#include "widgets/ghost_button.hpp"
#include "widgets/heartbeat_monitor.hpp"
#include "widgets/mini_toggle.hpp"
#include "widgets/seams.hpp"
#include "window/engine_output.hpp"
#include "pages/control_page.hpp"
#include "window/torvanekbot.hpp"

namespace {

namespace fs = std::filesystem;
using launcher::TorvanekBot;
using platform::fake::event_kind;
using launcher_test::spin_until;

// The window runs on a fake desktop, so no engine is really started and hotkeys, windows and
// messages are played by the test. The work area is 40 pixels lower than the monitor, which lets a
// test see which of the two a position came from.
class Supervision : public launcher_test::installation {
protected:
    void SetUp() override {
        installation::SetUp();
        launcher::settle_theme();
        desk->set_monitors({{0, 0, 1920, 1080}});
        desk->set_work_areas({{0, 0, 1920, 1040}});
        fs::create_directories(paths().ENGINE_EXE.parent_path());
        // The content is never run, because the fake desktop records the spawn and plays a script.
        // The file has to exist, though, since a start without it is refused with a toast.
        write(paths().ENGINE_EXE, "#!/bin/sh\n");
    }
    void TearDown() override {
        bot.reset();
        root.reset();
        timers.reset();
        installation::TearDown();
    }
    // Builds a fresh window and may be called several times in one test. The two questions the
    // window can ask are replaced by functions that read answer and choice when they are called,
    // so a test can change the reply between two closes without building the window again.
    TorvanekBot& make() {
        // The last window goes before its widgets and its timers, as in the program.
        bot.reset();
        root.reset();
        timers = std::make_unique<launcher::widgets::testing::manual_timers>();
        root = std::make_unique<QWidget>();
        bot = std::make_unique<TorvanekBot>(root.get());
        bot->confirm = [this](const QString&, const QString&, const QString&, bool) { return answer; };
        bot->choose_on_close = [this](const QString&, const QString&) { return choice; };
        return *bot;
    }
    // Joins the labels of each toast that still exists, with the direction marks handled by
    // as_read. A toast that has gone leaves a null entry in the list, so it is passed over and the
    // count is of toasts still there.
    std::vector<QString> toasts() const {
        std::vector<QString> out;
        for (const auto& t : bot->_toasts) {
            if (!t) continue;
            QString joined;
            for (auto* l : t->findChildren<QLabel*>()) joined += launcher_test::as_read(l->text());
            out.push_back(joined);
        }
        return out;
    }
    bool toasted(const QString& part) const {
        for (const auto& t : toasts()) {
            if (t.contains(part)) return true;
        }
        return false;
    }
    QString log() const { return launcher::without_direction_marks(bot->log_text->toPlainText()); }
    QString colour_of(QLabel* label) const { return label->palette().color(QPalette::WindowText).name(); }
    static QString hex(const std::string& c) { return QColor(QString::fromStdString(c)).name(); }

    std::unique_ptr<launcher::widgets::testing::manual_timers> timers;
    std::unique_ptr<QWidget> root;
    std::unique_ptr<TorvanekBot> bot;
    bool answer = true;
    std::optional<QString> choice;
};

// ---- start, stop, indicators --------------------------------------------------------------

TEST_F(Supervision, AStartSpawnsTheEngineInItsFolderAndGroupAndShowsTheRunningForm) {
    write(paths().DUDEZ_DIR / "source" / "logs" / "logs.txt", "");
    fs::create_directories(paths().DUDEZ_DIR / "source" / "logs");
    write(paths().DUDEZ_DIR / "source" / "logs" / "logs.txt", "12345");
    auto& b = make();
    // The script has no output and no exit code, so the fake engine stays running until the test
    // or a stop ends it. With a code in the second place it would end by itself after its output.
    desk->set_spawn_script({{}, std::nullopt});
    // Leftovers of an earlier run, planted so that the start can be seen to clear them.
    b.error_count = 4;
    b.alerts.push_back({"ERROR", "old", "00:00:00"});
    b.start_bot();
    const auto spawns = desk->events_of(event_kind::spawn_piped);
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_EQ(spawns[0].text, paths().ENGINE_EXE.string());
    EXPECT_TRUE(spawns[0].arguments.empty());
    EXPECT_EQ(spawns[0].folder, paths().DUDEZ_DIR.string());
    EXPECT_EQ(spawns[0].data, b.job_handle.value_or(0));
    ASSERT_TRUE(b.engine_running());
    EXPECT_TRUE(b.process->joined());
    // The log already held the five bytes "12345", so counting starts behind them and none of the
    // old text can become an error of this run.
    EXPECT_EQ(b._engine_log_offset, 5u);
    EXPECT_EQ(b.error_count, 0);
    EXPECT_TRUE(b.alerts.empty());
    EXPECT_EQ(b.status_var->get(), "شغّال");
    EXPECT_EQ(colour_of(b.status_dot), hex(launcher::palette().SUCCESS));
    EXPECT_TRUE(b.start_toggle->get());
    EXPECT_TRUE(b.heartbeat->_running);
    EXPECT_FALSE(b.compact_btn->isHidden());
    EXPECT_TRUE(log().contains("تم تشغيل البوت"));
    EXPECT_TRUE(toasted("تم تشغيل البوت بنجاح"));
    EXPECT_EQ(timers->delays().back(), 600) << "compact mode queued, compact_on_start absent";

    // A second start: only the warning.
    b.start_bot();
    EXPECT_EQ(desk->events_of(event_kind::spawn_piped).size(), 1u);
    EXPECT_TRUE(toasted("البوت شغّال أصلاً"));

    // Stop: the group ends, suicides and rounds to 0, errors kept; the end notice follows.
    b.suicide_count = 3;
    b.error_count = 2;
    // stop_bot lets go of the window's process, so this copy keeps the object alive to show that
    // the run really ended with an exit code.
    const auto run = b.process;
    b.stop_bot();
    EXPECT_FALSE(b.process);
    EXPECT_FALSE(b.bot_start_time);
    EXPECT_TRUE(run->exit_code().has_value());
    EXPECT_EQ(b.stat_suicide_var->get(), "0 انتحار");
    EXPECT_EQ(b.stat_rounds_var->get(), "0 جولة");
    EXPECT_EQ(b.error_count, 2);
    EXPECT_EQ(b.status_var->get(), "متوقف");
    EXPECT_TRUE(b.compact_btn->isHidden());
    EXPECT_TRUE(log().contains("تم إيقاف البوت"));
    const auto terminations = desk->events_of(event_kind::job_terminate);
    // One termination for the stop with a running engine. The second stop finds no process, so it
    // must give just the warning and end nothing.
    ASSERT_EQ(terminations.size(), 1u);
    EXPECT_EQ(terminations[0].flags, 1u);
    b.stop_bot();
    EXPECT_TRUE(toasted("ما فيه بوت شغّال"));
}

TEST_F(Supervision, StartsThatDoNotGoAheadPutTheSwitchBack) {
    auto& b = make();
    fs::remove(paths().ENGINE_EXE);
    // The switch is turned on before the handler is called, as a click would do it. A refused
    // start has to turn it off again, or it would show a running engine that does not exist. Here
    // the refusal comes before any spawn, and further down the spawn itself fails.
    b.start_toggle->set(true);
    b._on_start_toggle(true);
    EXPECT_TRUE(toasted(QStringLiteral("ما لقيت ملف تشغيل البوت هنا:\n") + QString::fromStdString(paths().ENGINE_EXE.string())));
    EXPECT_FALSE(b.start_toggle->get());
    EXPECT_TRUE(desk->events_of(event_kind::spawn_piped).empty());

    write(paths().ENGINE_EXE, "x");
    desk->set_spawn_fails("Permission denied");
    b.start_toggle->set(true);
    b.start_bot();
    EXPECT_TRUE(toasted("Permission denied"));
    EXPECT_FALSE(b.process);
    EXPECT_FALSE(b.start_toggle->get());
    EXPECT_EQ(b.status_var->get(), "متوقف");
}

TEST_F(Supervision, AnErrorAfterTheSpawnEndsTheEngineBeforeTheToast) {
    auto& b = make();
    desk->set_spawn_script({{}, std::nullopt});
    // The spawn succeeds and the step after it fails, so a process exists that the window could
    // not present. It must be ended with code 1 before the error is shown. The single toast proves
    // that no success message came before it.
    b.sidebar_status_text.reset();  // the running form cannot be shown
    b.start_bot();
    ASSERT_TRUE(b.process);
    EXPECT_FALSE(b.engine_running()) << "the engine does not play on";
    EXPECT_EQ(desk->last_spawn()->exit_code(), 1);
    EXPECT_EQ(b.status_var->get(), "متوقف");
    EXPECT_EQ(toasts().size(), 1u);
}

TEST_F(Supervision, ANewStartShowsNoTaskOfTheLastRun) {
    // Compact mode is switched off so that its queued timer plays no part in a test about the task
    // list.
    write(paths().APP_STATE_FILE, R"({"compact_on_start": false})");
    auto& b = make();
    desk->set_spawn_script({{}, std::nullopt});
    b.start_bot();
    b.update_tasks_view(common::json::parse(
        R"({"waiting": [{"name": "DUDEZRENDER", "remaining": 12.0}, {"name": "industry", "remaining": 40.0}],
            "active": [], "counts": {}, "running": null, "current": "DUDEZRENDER"})"));
    ASSERT_EQ(b.tasks_body->findChildren<QWidget*>("task_row").size(), 2);
    ASSERT_TRUE(b._next_task);
    b.stop_bot();
    // The list outlives a stop so the user can still read what the last run did. It is the next
    // start that clears the rows, the countdowns, the next task and the current task, and brings
    // the placeholder back.
    EXPECT_EQ(b.tasks_body->findChildren<QWidget*>("task_row").size(), 2) << "a stop keeps the last run's list";
    b.start_bot();
    EXPECT_TRUE(b.tasks_body->findChildren<QWidget*>("task_row").isEmpty());
    EXPECT_TRUE(b.tasks_body->findChildren<QLabel*>("task_countdown").isEmpty());
    ASSERT_NE(b.tasks_placeholder, nullptr);
    EXPECT_EQ(b.tasks_placeholder->text(), "ما فيه مهام بعد - شغّل البوت يبدأ يعرضها هنا");
    EXPECT_FALSE(b._next_task);
    EXPECT_FALSE(b._current_task);
    b.stop_bot();
}

TEST_F(Supervision, WithoutTheFalseCompactOnStartNoCompactTimer) {
    write(paths().APP_STATE_FILE, R"({"compact_on_start": false})");
    auto& b = make();
    desk->set_spawn_script({{}, std::nullopt});
    // Building the window queues timers of its own, so just the delays added after this point
    // belong to the start. With compact_on_start set to false none of them may be the 600 ms one
    // that enters compact mode.
    const auto before = timers->delays().size();
    b.start_bot();
    for (std::size_t i = before; i < timers->delays().size(); ++i) EXPECT_NE(timers->delays()[i], 600);
}

TEST_F(Supervision, TheEndNoticeStopsTheFormOnlyForItsOwnRun) {
    auto& b = make();
    desk->set_spawn_script({{"working\n"}, std::nullopt});
    b.start_bot();
    // Keeps the first run's process to send its end notice by hand after the second start. The
    // notice must be compared with the process the window holds now: taken at face value it would
    // show a running engine as stopped.
    const auto first = desk->last_spawn();
    b.stop_bot();
    b.start_bot();  // the first run's end notice may still be on its way
    ASSERT_TRUE(spin_until([&] { return log().count("working") == 2; }));
    b._on_process_ended(first);
    EXPECT_EQ(b.status_var->get(), "شغّال") << "a stale notice";
    desk->last_spawn()->finish(0);
    ASSERT_TRUE(spin_until([&] { return b.status_var->get() == "متوقف"; }));
    // An engine that ends by itself leaves its process object in place, while stop_bot clears it.
    // Code that asks whether the engine runs must therefore use engine_running() and not the
    // presence of process.
    EXPECT_TRUE(b.process) << "kept as an ended process";
    EXPECT_FALSE(b.engine_running());
}

// The engine empties its log as it starts and on /start while it runs, at any point of the
// tail's one-second reads: every record of a run started here is counted once, whatever the
// log it replaced, and no piece of the old log's last line is glued to the new log's first.
TEST_F(Supervision, EveryRecordOfARunStartedHereIsCountedOnceWhateverTheLogItReplaced) {
    const std::string first = "12:00:01 - ERROR - start_up - no captured template/coordinates for 'inventory' at 1920x1080\n";
    const std::string second = "12:00:07 - ERROR - feed - berries gone\n";
    const std::string later = "12:00:09 - INFO - visit - pego_station visited after the restart of the queue\n";
    const std::string half = "12:00:05 - ERROR - open - unable to op";
    // A stopped run's short log; one as long as the first record.
    const std::string short_old = "09:00:00 - INFO - wait - waiting for the game\n";
    // Pads the old log to exactly the size of the first record, line end included. A replaced log
    // then has the same length as before, so a reader that compares sizes alone would see nothing
    // new.
    std::string as_long = "09:00:00 - INFO - wait - ";
    as_long += std::string(first.size() - as_long.size() - 1, 'w') + "\n";
    // read is one tick of the launcher, empty_and_write replaces the whole log as a starting
    // engine does, and append goes on where the log ended.
    enum class act { read, empty_and_write, append };
    struct step {
        act what;
        std::string text;
    };
    struct log_case {
        const char* name;
        std::string old_log;
        std::string written_during_spawn;  // by the new engine before the spawn has returned
        std::vector<step> steps;
        std::vector<std::string> alerts;  // newest first
    };
    // The old log holds 46 bytes and the first record 92, so a reader going on from byte 46 would
    // start in the middle of the record and lose it. Three old lines are 138 bytes, which covers a
    // log that shrinks. In the two cases cut within a record, the log goes from 130 bytes to 39
    // and to 195; the unfinished "unable to op" must vanish in both, with nothing of it joined to
    // the new first line.
    const std::vector<log_case> cases{
        {"written past the old log's size before the first read", short_old, "",
         {{act::empty_and_write, first}, {act::read, ""}}, {"no captured template/coordinates for 'inventory' at 1920x1080"}},
        {"written while the spawn returns", short_old, first, {{act::read, ""}},
         {"no captured template/coordinates for 'inventory' at 1920x1080"}},
        {"read before the new run empties the log", short_old, "",
         {{act::read, ""}, {act::empty_and_write, first}, {act::read, ""}},
         {"no captured template/coordinates for 'inventory' at 1920x1080"}},
        {"a new log as long as the old", as_long, "", {{act::empty_and_write, first}, {act::read, ""}},
         {"no captured template/coordinates for 'inventory' at 1920x1080"}},
        {"a new log shorter than the old", short_old + short_old + short_old, "",
         {{act::empty_and_write, first}, {act::read, ""}}, {"no captured template/coordinates for 'inventory' at 1920x1080"}},
        {"no old log", "", "", {{act::empty_and_write, first}, {act::read, ""}},
         {"no captured template/coordinates for 'inventory' at 1920x1080"}},
        {"emptied while it runs and grown past the read point", short_old, "",
         {{act::empty_and_write, second}, {act::read, ""}, {act::empty_and_write, first + later}, {act::read, ""}},
         {"no captured template/coordinates for 'inventory' at 1920x1080", "berries gone"}},
        {"emptied in the middle of a record, the new log shorter", short_old, "",
         {{act::empty_and_write, first + half}, {act::read, ""}, {act::empty_and_write, second}, {act::read, ""}},
         {"berries gone", "no captured template/coordinates for 'inventory' at 1920x1080"}},
        {"emptied in the middle of a record, the new log longer", short_old, "",
         {{act::empty_and_write, first + half}, {act::read, ""}, {act::empty_and_write, second + later + later},
          {act::read, ""}},
         {"berries gone", "no captured template/coordinates for 'inventory' at 1920x1080"}},
        {"a record written in two pieces", short_old, "",
         {{act::empty_and_write, half}, {act::read, ""}, {act::append, "en the inventory\n"}, {act::read, ""}},
         {"unable to open the inventory"}},
    };
    for (const auto& c : cases) {
        const fs::path log_file = paths().DUDEZ_DIR / "source" / "logs" / "logs.txt";
        fs::create_directories(log_file.parent_path());
        write(log_file, c.old_log);
        auto& b = make();
        // Reads the old log while no engine runs, so the launcher already has a place in it when
        // the start comes. That place is what the replaced log then has to be checked against.
        b._tick_recovery_counts();  // the old log, read before the start
        desk->set_spawn_script({{}, std::nullopt});
        if (!c.written_during_spawn.empty()) {
            // The capture copies the present spawn function before the assignment replaces it, so
            // the call inside reaches the earlier one and not itself. The log is written after the
            // spawn and before the caller gets the process, which plays an engine quicker than the
            // launcher's own bookkeeping.
            b.spawn_engine = [spawn = b.spawn_engine, &c, log_file](platform::HANDLE job, const std::string& program,
                                                                   const std::vector<std::string>& arguments,
                                                                   const std::string& folder) {
                auto spawned = spawn(job, program, arguments, folder);
                write(log_file, c.written_during_spawn);
                return spawned;
            };
        }
        b.start_bot();
        for (const auto& s : c.steps) {
            if (s.what == act::read) {
                b._tick_stats();
            } else if (s.what == act::empty_and_write) {
                write(log_file, s.text);
            } else {
                std::ofstream(log_file, std::ios::binary | std::ios::app) << s.text;
            }
        }
        // One more tick with an unchanged log. The expectations below would then show a double
        // count in the alerts, in the counter and in the card's text.
        b._tick_stats();  // nothing new: nothing counted twice
        std::vector<std::string> shown;
        for (const auto& alert : b.alerts) shown.push_back(alert.text.toStdString());
        EXPECT_EQ(shown, c.alerts) << c.name;
        EXPECT_EQ(b.error_count, static_cast<int>(c.alerts.size())) << c.name;
        // The card reads errors, then warnings. No case has a warning record, so the second number
        // stays 0.
        EXPECT_EQ(launcher::without_direction_marks(b.stat_errors_var->get()).toStdString(),
                  std::to_string(c.alerts.size()) + " / 0")
            << c.name;
        b.stop_bot();
        // Each case ends with its window gone, so the next one starts without a read position or a
        // half-read line from this one.
        bot.reset();
        root.reset();
    }
}

// A stop and a new start within one tick: the new run counts from where the log stood at its
// start, with the bytes that stood just before that place, so the last run's last records are
// not taken for the new run's.
TEST_F(Supervision, ANewStartWithinATickCountsNoneOfTheLastRunsRecords) {
    write(paths().APP_STATE_FILE, R"({"compact_on_start": false})");
    const fs::path log_file = paths().DUDEZ_DIR / "source" / "logs" / "logs.txt";
    fs::create_directories(log_file.parent_path());
    write(log_file, "");
    // Opened in binary mode so that "\n" stays one byte on every system and the byte positions the
    // launcher keeps agree with what was written.
    const auto append = [&](const std::string& text) { std::ofstream(log_file, std::ios::binary | std::ios::app) << text; };
    auto& b = make();
    desk->set_spawn_script({{}, std::nullopt});
    b.start_bot();
    append("12:00:01 - ERROR - feed - berries gone\n");
    b._tick_stats();
    ASSERT_EQ(b.error_count, 1);
    // The last run's last records, written after its last tick; then a stop and a start at once.
    append("12:00:02 - ERROR - open - unable to open the inventory\n12:00:03 - WARNING - pego - the pego did not answer\n");
    b.stop_bot();
    b.start_bot();
    // Three records of the first run now lie before this one, two of them never read by a tick.
    // The counts must be 1 error and 0 warnings; a start that kept the old read position would
    // give 2 and 1.
    append("12:00:04 - ERROR - visit - pego_station not found\n");
    b._tick_stats();
    std::vector<std::string> shown;
    for (const auto& alert : b.alerts) shown.push_back(alert.text.toStdString());
    EXPECT_EQ(shown, std::vector<std::string>{"pego_station not found"});
    EXPECT_EQ(b.error_count, 1);
    EXPECT_EQ(b.warning_count, 0);
    b.stop_bot();
}

// From some alerts to none, by a new start or by the clear button: the card says there are
// none and no line under it still counts older ones.
TEST_F(Supervision, AlertsGoneLeaveNoCountOfOlderOnes) {
    write(paths().APP_STATE_FILE, R"({"compact_on_start": false})");
    // Both ways of emptying the list have to reach the line under the rows as well, since it is a
    // label outside alerts_body and is not removed with them.
    for (const bool by_start : {true, false}) {
        auto& b = make();
        desk->set_spawn_script({{}, std::nullopt});
        b.start_bot();
        root->resize(1920, 1040);  // room for four rows and the line under them
        for (int i = 1; i <= 6; ++i) b.append_log(QStringLiteral("12:00:0%1 - ERROR - feed - berries gone %1\n").arg(i));
        // The layout settles over several rounds of events, and whether the extra line has room
        // depends on the card's final height. Six alerts with four rows leave 2 for the line to
        // report.
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
        auto* more = b.alerts_body->parentWidget()->parentWidget()->findChild<QLabel*>("alerts_more");
        ASSERT_NE(more, nullptr);
        ASSERT_FALSE(more->isHidden()) << "six alerts, four rows";
        ASSERT_TRUE(more->text().startsWith("و 2 ")) << more->text().toStdString();
        if (by_start) {
            b.stop_bot();
            b.start_bot();
        } else {
            b.clear_alerts();
        }
        QCoreApplication::processEvents();
        const std::string how = by_start ? "a new start" : "the clear button";
        EXPECT_TRUE(b.alerts_body->findChildren<QWidget*>("alert_row").isEmpty()) << how;
        EXPECT_TRUE(b.alerts_body->findChild<QLabel*>()->text().contains("ما فيه أخطاء")) << how;
        EXPECT_TRUE(more->isHidden()) << how << ": " << more->text().toStdString();
        b.stop_bot();
    }
}

// ---- the reader --------------------------------------------------------------------------

TEST(EngineOutput, BytesBecomeLines) {
    struct split_case {
        std::vector<std::string> reads;
        std::vector<QString> lines;
    };
    // A carriage return cannot be judged before the byte after it is known: followed by "\n" it is
    // one line end, and otherwise it ends a line itself, as in progress output. Characters are
    // decoded across reads in the same way, so the two halves "\xd8" and "\xa7" give one Arabic
    // letter. Bytes that are not UTF-8 become one replacement character each.
    const std::vector<split_case> cases{
        {{"a\r", "\nb\n"}, {"a\n", "b\n"}},          // CR LF split across reads
        {{"10%\r20%\r", "done"}, {"10%\n", "20%\n", "done"}},  // CR alone, a last line without an end
        {{"x\r"}, {"x\n"}},                           // a CR that ends the output
        {{"\n"}, {"\n"}},                             // a blank line
        {{"bad \xff\xfe!\n"}, {QString::fromUtf8("bad \xEF\xBF\xBD\xEF\xBF\xBD!\n")}},
        {{"\xd8", "\xa7\n"}, {QString::fromUtf8("\xd8\xa7\n")}},  // a character split across reads
    };
    for (const auto& c : cases) {
        launcher::line_splitter splitter;
        std::vector<QString> got;
        for (const auto& r : c.reads) {
            for (auto& l : splitter.feed(r)) got.push_back(l);
        }
        // After the last read the splitter may still hold a line without an end or a carriage
        // return waiting for its successor. Without this call the final "done" and the lone "x"
        // would be lost.
        if (auto last = splitter.finish()) got.push_back(*last);
        EXPECT_EQ(got, c.lines) << c.reads.front();
    }
}

TEST(EngineOutput, SnapshotsAndLogLines) {
    struct classify_case {
        QString line;
        std::optional<bool> snapshot;  // none: dropped
    };
    // There are three outcomes. The marker, after blanks at most, with valid JSON of any kind is a
    // snapshot. The marker with no JSON, broken JSON or text after it is dropped and does not
    // reach the log. Without the marker at the start, in exactly this spelling, the line is
    // ordinary log text, a blank one included.
    const std::vector<classify_case> cases{
        {"STATUS_JSON: {\"waiting\": []}\n", true},
        {" \tSTATUS_JSON:{\"a\": 1}  \n", true},
        {"STATUS_JSON: [1, 2]\n", true},
        {"STATUS_JSON: 7\n", true},
        {"STATUS_JSON:\n", std::nullopt},
        {"STATUS_JSON: {broken\n", std::nullopt},
        {"STATUS_JSON: {\"a\": 1} more\n", std::nullopt},
        {"status_json: {}\n", false},
        {"x STATUS_JSON: {}\n", false},
        {"\n", false},
    };
    for (const auto& c : cases) {
        const auto got = launcher::classify_engine_line(c.line);
        // A fatal check, because the lines below read the result: past this point both hold a
        // value or both are empty.
        ASSERT_EQ(got.has_value(), c.snapshot.has_value()) << c.line.toStdString();
        if (!got) continue;
        EXPECT_EQ(got->snapshot, *c.snapshot) << c.line.toStdString();
        if (!got->snapshot) {
            EXPECT_EQ(got->text, c.line);
        }
    }
}

TEST(EngineOutput, TheGrowingLogGivesItsAlertingRecordsWhole) {
    struct record_case {
        const char* name;
        std::vector<std::string> pieces;
        std::vector<QString> records;
        std::string left;  // waiting for its line end
    };
    // A record starts at a line with time, level, name and message; lines without that shape
    // belong to the record before them. So the traceback goes with its ERROR, while "lines" after
    // the INFO record is dropped with it. "ERROR in a library line" has the word but not the shape
    // and starts nothing. Windows line ends come out as plain ones.
    const std::vector<record_case> cases{
        {"one record of each level",
         {"10:00:00 - INFO - visit - start\n10:00:01 - ERROR - open - no inventory\n"
          "10:00:02 - WARNING - feed - low\n10:00:03 - CRITICAL - pod - stuck\n10:00:04 - DEBUG - tick - x\n"},
         {"10:00:01 - ERROR - open - no inventory\n", "10:00:02 - WARNING - feed - low\n",
          "10:00:03 - CRITICAL - pod - stuck\n"},
         ""},
        {"a traceback carries the message on; an INFO record's lines stay out",
         {"10:00:01 - ERROR - execute_task - task snail1 raised an exception, skipping this round:\r\n"
          "  raised inside snail1.execute()\r\nregion_not_captured_error: no captured template\r\n"
          "10:00:02 - INFO - visit - many\r\nlines\r\n"},
         {"10:00:01 - ERROR - execute_task - task snail1 raised an exception, skipping this round:\n"
          "  raised inside snail1.execute()\nregion_not_captured_error: no captured template\n"},
         ""},
        {"a record split between two reads waits for its end",
         {"10:00:01 - ERROR - open - no inv", "entory\n10:00:02 - WARNING - f"},
         {"10:00:01 - ERROR - open - no inventory\n"},
         "10:00:02 - WARNING - f"},
        {"the rest of a record read before is passed over",
         {"  raised from x\nERROR in a library line\n10:00:05 - WARNING - f - w\n"},
         {"10:00:05 - WARNING - f - w\n"},
         ""},
        {"no name, no record", {"10:00:01 - ERROR - no name\n"}, {}, ""},
    };
    for (const auto& c : cases) {
        // The unfinished last line is kept by the caller between calls and joined to the next
        // piece. One variable therefore serves one log, and it must start empty for each case.
        std::string partial;
        std::vector<QString> got;
        for (const auto& piece : c.pieces) {
            for (auto& r : launcher::take_alerting_records(partial, piece)) got.push_back(r);
        }
        EXPECT_EQ(got, c.records) << c.name;
        EXPECT_EQ(partial, c.left) << c.name;
    }
}

TEST_F(Supervision, TheReaderPostsInLineOrderThenTheEnd) {
    auto& b = make();
    // The pieces break where real reads may break: inside a line end, before an invalid byte and
    // in a last line that has no end. The 0 makes the engine end by itself after them, so the end
    // notice has to come behind all lines, the unfinished one included.
    desk->set_spawn_script(
        {{"first\r", "\nSTATUS_JSON: {\"waiting\": [], \"current\": \"\"}\n", "bad \xff\n", "WARNING - feed - low\nlast"}, 0});
    b.start_bot();
    ASSERT_TRUE(spin_until([&] { return b.status_var->get() == "متوقف"; }));
    EXPECT_TRUE(log().endsWith(QString::fromUtf8("first\nbad \xEF\xBF\xBD\nWARNING - feed - low\nlast")));
    EXPECT_FALSE(log().contains("STATUS_JSON"));
    // The card's action text comes from the snapshot and last_action from the record behind it.
    // That the two differ at the end shows that the reader's posts were handled in the order of
    // the lines.
    EXPECT_EQ(b.stat_action_var->get(), "بانتظار المهمة الجاية");
    EXPECT_EQ(b.last_action, "feed") << "the log line came after the snapshot";
    EXPECT_EQ(b._current_task, std::nullopt) << "the stop cleared it";
    EXPECT_EQ(b.warning_count, 1);
}

TEST_F(Supervision, TheReaderEndsQuietlyOnceTheWindowIsGone) {
    auto& b = make();
    desk->set_spawn_script({{"one\n"}, std::nullopt});
    b.start_bot();
    // Keeps the fake engine alive past the window. What it writes afterwards goes to a reader
    // whose window no longer exists; the test passes when handling the events does not touch the
    // destroyed object.
    const auto engine = desk->last_spawn();
    bot.reset();
    engine->write("two\n");
    engine->finish(0);
    QApplication::processEvents();  // nothing posted reaches the gone window
    SUCCEED();
}

// ---- live log and alerts -------------------------------------------------------------------

TEST_F(Supervision, TheFirstLevelWordDecides) {
    auto& b = make();
    const auto& p = launcher::palette();
    struct log_case {
        QString line;
        std::optional<QString> tag;
        int errors, warnings;
        QString last_action;
        std::string colour;  // of the inserted text
    };
    // The first whole upper-case level word sets the kind, so "INFO something ERROR later" counts
    // nothing. A tag given by the caller changes just the colour: "SYSTEM said ERROR" is drawn as
    // a system line yet counts one error, and "plain" with the tag ERROR is red but not counted.
    // Letters of any script next to the word make it part of a longer word.
    const std::vector<log_case> cases{
        {"12:00:01 - WARNING - feed_dudez - berries low\n", {}, 0, 1, "feed_dudez", "#f0b132"},
        {"INFO something ERROR later\n", {}, 0, 0, "-", "#5dc9f1"},
        {"ERRORS error Warning ERROR_X XERROR\n", {}, 0, 0, "-", p.TEXT_PRIMARY},
        {"DEBUG - tick -\n", {}, 0, 0, "tick", p.TEXT_MUTED},
        {"CRITICAL crash\n", {}, 1, 0, "-", p.DANGER},
        {"ERROR: no window\n", {}, 1, 0, "-", p.DANGER},
        {"SYSTEM said ERROR\n", QStringLiteral("SYSTEM"), 1, 0, "-", p.ACCENT},
        {"plain\n", QStringLiteral("ERROR"), 0, 0, "-", p.DANGER},
        {QString::fromUtf8("خطأERROR\n"), {}, 0, 0, "-", p.TEXT_PRIMARY},  // glued to an Arabic letter
    };
    for (const auto& c : cases) {
        b.error_count = 0;
        b.warning_count = 0;
        b.last_action = "-";
        b.append_log(c.line, c.tag);
        EXPECT_EQ(b.error_count, c.errors) << c.line.toStdString();
        EXPECT_EQ(b.warning_count, c.warnings) << c.line.toStdString();
        EXPECT_EQ(b.last_action, c.last_action) << c.line.toStdString();
        // Each line ends in a line break, so the document's last block is empty and the text just
        // added is in the one before it.
        const QTextBlock block = b.log_text->document()->lastBlock().previous();
        ASSERT_TRUE(block.isValid());
        const auto format = block.begin().fragment().charFormat();
        // Text in the default colour may carry no foreground of its own. Its brush would then not
        // give the colour on screen, so the palette's primary colour is taken for it.
        const QString shown = format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color().name()
                                                                               : hex(p.TEXT_PRIMARY);
        EXPECT_EQ(shown, hex(c.colour)) << c.line.toStdString();
        EXPECT_TRUE(block.blockFormat().alignment() & Qt::AlignRight);
    }
    EXPECT_TRUE(b.log_placeholder->isHidden());
    ASSERT_FALSE(b.alerts.empty());
    // New alerts go to the front, so the last one is from the first case. Its time, level and name
    // were cut off, leaving the message.
    EXPECT_EQ(b.alerts.back().text, "berries low") << "the record shape gives the message only";
    b.clear_log();
    EXPECT_FALSE(b.log_placeholder->isHidden());
    EXPECT_TRUE(log().isEmpty());
}

// Where a piece of a laid-out line is drawn: the middle of the cursor places before its first
// and its last character (a place at a run's end may stand at the run's other side).
double middle_of(const QTextLine& line, const QString& text, const QString& piece) {
    // The first occurrence of the piece is used, and the piece must be in the text. The check is
    // not a fatal one because a function that returns a value cannot use the ASSERT form.
    const auto at = static_cast<int>(text.indexOf(piece));
    EXPECT_GE(at, 0) << piece.toStdString();
    return (line.cursorToX(at) + line.cursorToX(at + static_cast<int>(piece.size()) - 1)) / 2;
}

TEST_F(Supervision, AlertsAndLogLinesReadRightToLeftTheirLatinInItsOwnOrder) {
    auto& b = make();
    const QString failure = QString::fromUtf8("ERROR:لم تظهر نافذة لعبة ARK: Survival Ascended خلال 120 ثانية\n");
    const QString record = QStringLiteral("12:00:01 - WARNING - execute_task - task snail1 raised, skipping:\n");
    b.append_log(failure);
    b.append_log(record);
    ASSERT_EQ(b.alerts.size(), 2u);
    // Direction marks belong to the display. Stored text with marks in it would show them to
    // whatever compares or copies an alert, so the stored one must equal the line that came in.
    EXPECT_EQ(b.alerts[1].text, failure.trimmed()) << "the alert keeps the plain text";

    // A plain label lays its text out by the text's first strong letter outside isolates.
    const auto label_line = [](QLabel* label, QTextLayout& layout) {
        layout.setText(label->text());
        layout.setFont(label->font());
        QTextOption option;
        option.setTextDirection(label->text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // Wide enough for the whole text to fit in one line, since places can be compared just
        // within a line. The caller owns the layout because a QTextLine refers to its layout and
        // is of no use once that is gone.
        line.setLineWidth(4000);
        layout.endLayout();
        return line;
    };
    const auto texts = b.alerts_body->findChildren<QLabel*>("alert_text");
    ASSERT_EQ(texts.size(), 2);
    QTextLayout failure_layout, record_layout;
    const QTextLine failure_line = label_line(texts[1], failure_layout);
    const QString failure_text = texts[1]->text();
    // A larger x is further right. In the Arabic sentence ERROR comes first and so stands to the
    // right of a later word, while within the Latin part ARK must still stand to the left of
    // Ascended.
    EXPECT_GT(middle_of(failure_line, failure_text, "ERROR"), middle_of(failure_line, failure_text, QString::fromUtf8("نافذة")))
        << "the sentence starts at the right";
    EXPECT_LT(middle_of(failure_line, failure_text, "ARK"), middle_of(failure_line, failure_text, "Ascended"));
    const QTextLine record_line = label_line(texts[0], record_layout);
    const QString record_text = texts[0]->text();
    EXPECT_LT(middle_of(record_line, record_text, "task"), middle_of(record_line, record_text, "raised,"));
    EXPECT_LT(middle_of(record_line, record_text, "raised,"), middle_of(record_line, record_text, "skipping:"));

    // The same in the technical log, each line right to left.
    QTextDocument* document = b.log_text->document();
    b.log_text->setLineWrapMode(QTextEdit::NoWrap);  // each line on one line, to compare places
    (void)document->documentLayout()->documentSize();  // laid out
    // The document ends in an empty block, so counting back from the block count, 1 is the empty
    // one, 2 the record and 3 the failure line.
    QTextBlock block = document->findBlockByNumber(document->blockCount() - 3);
    for (const QString& expected : {failure, record}) {
        ASSERT_EQ(launcher::without_direction_marks(block.text()), expected.trimmed());
        EXPECT_EQ(block.blockFormat().layoutDirection(), Qt::RightToLeft);
        ASSERT_EQ(block.layout()->lineCount(), 1);
        block = block.next();
    }
    const QTextBlock failure_block = document->findBlockByNumber(document->blockCount() - 3);
    const QTextLine shown_failure = failure_block.layout()->lineAt(0);
    EXPECT_GT(middle_of(shown_failure, failure_block.text(), "ERROR"),
              middle_of(shown_failure, failure_block.text(), QString::fromUtf8("نافذة")));
    const QTextBlock record_block = failure_block.next();
    const QTextLine shown_record = record_block.layout()->lineAt(0);
    EXPECT_LT(middle_of(shown_record, record_block.text(), "12:00:01"), middle_of(shown_record, record_block.text(), "task"))
        << "the time first, at the left of the Latin line";
    EXPECT_LT(middle_of(shown_record, record_block.text(), "raised,"),
              middle_of(shown_record, record_block.text(), "skipping:"));
}

TEST_F(Supervision, AlertsKeepThirtyAndShowFour) {
    auto& b = make();
    root->resize(1920, 1040);  // room for four rows and the line under them
    const auto rows = [&] { return b.alerts_body->findChildren<QWidget*>("alert_row").size(); };
    // The line under the rows sits outside alerts_body, two parents up. A hidden label gives an
    // empty string here, so a leftover text that nobody sees does not count as shown.
    const auto more = [&]() -> QString {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();  // laid out at the card's new height
        auto* l = b.alerts_body->parentWidget()->parentWidget()->findChild<QLabel*>("alerts_more");
        return l && !l->isHidden() ? l->text() : QString();
    };
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(b.alerts_body->findChild<QLabel*>()->text().contains("ما فيه أخطاء"));
    for (int i = 1; i <= 4; ++i) b.append_log(QStringLiteral("ERROR %1\n").arg(i));
    EXPECT_EQ(rows(), 4);
    EXPECT_TRUE(more().isEmpty());
    b.append_log("WARNING five\n");
    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(more(), "و 1 تنبيه أقدم (اضغط \"عرض السجل التقني\" لعرض الكل)");
    EXPECT_EQ(b.alerts.front().kind, "WARNING");
    // With these, 31 alerts have come in and 30 are kept, so "ERROR 1" has gone and "ERROR 2" is
    // the oldest. Four are shown as rows, which leaves 26 for the line below.
    for (int i = 6; i <= 31; ++i) b.append_log(QStringLiteral("ERROR %1\n").arg(i));
    EXPECT_EQ(b.alerts.size(), 30u);
    EXPECT_EQ(b.alerts.back().text, "ERROR 2") << "the oldest dropped";
    EXPECT_TRUE(more().startsWith("و 26 "));
    b.append_log("ERROR   \n");  // the bare word is an alert's whole text
    b.append_log("   \n", QStringLiteral("ERROR"));  // no level word: not counted
    // Thirty numbered errors and the bare word make 31. The number five was a warning, and the
    // line with just a tag adds nothing, so dropping an alert from the list does not lower the
    // counter either.
    EXPECT_EQ(b.error_count, 31);
    // Markup is shown as text.
    b.append_log("ERROR <b>bold</b>\n");
    EXPECT_EQ(b.alerts_body->findChild<QLabel*>("alert_text")->textFormat(), Qt::PlainText);
    b.clear_alerts();
    EXPECT_EQ(rows(), 0);
    // Clearing the list removes the alerts but not the run's totals: the 32 includes the bold line
    // above.
    EXPECT_EQ(b.error_count, 32);
}

TEST_F(Supervision, TheTechnicalLogToggleAndTheScreenshotsFolder) {
    auto& b = make();
    EXPECT_TRUE(b._log_card->isHidden());
    b._toggle_technical_log();
    EXPECT_FALSE(b._log_card->isHidden());
    EXPECT_EQ(b.log_toggle_btn->item(b.log_toggle_btn->label).text, "🛠 إخفاء السجل التقني");
    b._toggle_technical_log();
    EXPECT_TRUE(b._log_card->isHidden());
    EXPECT_EQ(b.log_toggle_btn->item(b.log_toggle_btn->label).text, "🛠 عرض السجل التقني (للدعم الفني)");

    const fs::path shots = paths().DUDEZ_DIR / "source" / "logs" / "screenshots";
    // The first call makes the missing folder and then opens it, together with a toast that there
    // are no pictures yet. The folder is opened on each of the three calls, and the toast depends
    // on whether a file ending in lower-case .jpg is there.
    b.open_error_screenshots();
    EXPECT_TRUE(fs::is_directory(shots));
    EXPECT_TRUE(toasted("ما فيه صور أخطاء للحين"));
    ASSERT_EQ(desk->launched_uris().size(), 1u);
    EXPECT_EQ(desk->launched_uris()[0], QUrl::fromLocalFile(QString::fromStdString(shots.string())).toString().toStdString());
    write(shots / "a.JPG", "x");
    const auto before = toasts().size();
    b.open_error_screenshots();
    EXPECT_EQ(toasts().size(), before + 1) << "upper case does not count";
    write(shots / "b.jpg", "x");
    b.open_error_screenshots();
    EXPECT_EQ(toasts().size(), before + 1);
    EXPECT_EQ(desk->launched_uris().size(), 3u);
}

// ---- task list -----------------------------------------------------------------------------

TEST_F(Supervision, FriendlyNames) {
    // The 5 is not a record and must be passed over without an error. "both" stands in each file,
    // and the case below fixes that the pego list wins.
    write(paths().DUDEZ_FILE, R"([{"name": "room a"}, {"name": "room b"}, 5, {"name": "both"}])");
    write(paths().PEGO_FILE, R"([{"name": "peg1"}, {"name": "peg2"}, {"name": "both"}])");
    auto& b = make();
    // A name is split at "+" and empty parts are ignored, so "room a++room b" is still all rooms.
    // If one part is unknown the joined name is shown as it is. Names of 24 characters stay, and
    // from 25 on the first 21 are kept with three dots after them. The length goes by code points,
    // so a character outside the basic plane counts once though it takes two units in a QString.
    const std::vector<std::pair<QString, QString>> cases{
        {"", "-"},
        {"DUDEZRENDER", "استراحة في التك بود"},
        {"industry", "الصناعة"},
        {"peg1+peg2", "البيغو"},
        {"both", "البيغو"},
        {"room a++room b", "الدودز"},
        {"+++", "+++"},
        {"room a+Some Other Long Name Here", "room a+Some Other Lon..."},
        {"pause", "pause"},
        {QString(24, QChar(0x0628)), QString(24, QChar(0x0628))},
        {QString(25, QChar(0x0628)), QString(21, QChar(0x0628)) + "..."},
        {QString::fromUcs4(std::u32string(25, U'\U0001F996').c_str(), 25),
         QString::fromUcs4(std::u32string(21, U'\U0001F996').c_str(), 21) + "..."},  // code points, not units
    };
    for (const auto& [name, shown] : cases) EXPECT_EQ(b._friendly_task_name(name), shown) << name.toStdString();
    // The same window now reads a broken file, which shows that the station lists are read anew
    // for a name and not kept from an earlier call. The error goes to the caller and is not turned
    // into some other name.
    write(paths().PEGO_FILE, "{broken");
    EXPECT_THROW(b._friendly_task_name("peg1"), std::exception);
}

TEST_F(Supervision, TheNextTaskAndTheRows) {
    write(paths().DUDEZ_FILE, R"([{"name": "d1"}])");
    write(paths().PEGO_FILE, R"([{"name": "p1"}])");
    auto& b = make();
    struct next_case {
        const char* snapshot;
        QString now;
        std::optional<QString> next;
        double seconds;
    };
    // A "running" of null means that no task runs, and then "current" counts just when it is
    // DUDEZRENDER. Without the key, "current" is taken as the running task, and a waiting entry of
    // the same name is not offered as next. Due entries come before waiting ones, the rest task is
    // next just when nothing else is there, and of two with equal times the first in the list
    // wins.
    const std::vector<next_case> cases{
        {"{}", "بانتظار المهمة الجاية", std::nullopt, 0},
        {R"({"running": null, "current": "DUDEZRENDER"})", "استراحة في التك بود", std::nullopt, 0},
        {R"({"running": null, "current": "x"})", "بانتظار المهمة الجاية", std::nullopt, 0},
        {R"({"current": "d1", "waiting": [{"name": "d1", "remaining": 5}]})", "الدودز", std::nullopt, 0},
        {R"({"active": [{"name": "DUDEZRENDER"}, {"name": "p1"}]})", "بانتظار المهمة الجاية", "البيغو", 0},
        {R"({"waiting": [{"name": "DUDEZRENDER", "remaining": 3}, {"name": "d1", "remaining": 100}]})",
         "بانتظار المهمة الجاية", "الدودز", 100},
        {R"({"waiting": [{"name": "DUDEZRENDER", "remaining": 45}]})", "بانتظار المهمة الجاية", "استراحة في التك بود", 45},
        {R"({"waiting": [{"name": "p1", "remaining": 7}, {"name": "d1", "remaining": 7}]})", "بانتظار المهمة الجاية",
         "البيغو", 7},
    };
    for (const auto& c : cases) {
        // The next task is kept as a point in time and not as seconds left, so the expected value
        // is the clock before the update plus the snapshot's seconds. One second of tolerance
        // covers the time the update takes.
        const double before = platform::time_now();
        b.update_tasks_view(common::json::parse(c.snapshot));
        EXPECT_EQ(b._current_task, c.now) << c.snapshot;
        EXPECT_EQ(b.last_action, c.now);
        EXPECT_EQ(b.stat_action_var->get(), c.now);
        EXPECT_EQ(b._next_task.has_value(), c.next.has_value()) << c.snapshot;
        if (b._next_task && c.next) {
            EXPECT_EQ(b._next_task->first, *c.next) << c.snapshot;
            EXPECT_NEAR(b._next_task->second, before + c.seconds, 1.0);
        }
    }
    // Five entries: three grid rows, the first of each pair on the right.
    b.update_tasks_view(common::json::parse(R"({"waiting": [
        {"name": "a", "remaining": 10}, {"name": "b", "remaining": 10.5}, {"name": "cccccccccccccccccccccccccccc"},
        {"name": "ddddddddddddddddddddddddddddd", "remaining": 3600}, {"name": "e", "remaining": 1}],
        "counts": {"a": 3}})"));
    const auto rows = b.tasks_body->findChildren<QWidget*>("task_row");
    ASSERT_EQ(rows.size(), 5);
    auto* grid = rows[0]->parentWidget()->findChild<QGridLayout*>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowCount(), 3);
    int row = 0, column = 0, span = 0;
    const std::vector<std::pair<int, int>> cells{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}};
    for (int i = 0; i < 5; ++i) {
        // The row and column spans are not checked, so both are written into the same variable.
        grid->getItemPosition(grid->indexOf(rows[i]), &row, &column, &span, &span);
        EXPECT_EQ(std::pair(row, column), cells[i]) << i;
        // In a right-to-left grid column 0 is on the right, and its margin at the left is the gap
        // between the two columns.
        EXPECT_EQ(rows[i]->layout()->contentsMargins().left(), i % 2 == 0 ? 16 : 0);
    }
    EXPECT_EQ(rows[0]->parentWidget()->layoutDirection(), Qt::RightToLeft) << "column 0 on the right";
    const auto label = [&](int i, const char* name) { return rows[i]->findChild<QLabel*>(name); };
    EXPECT_EQ(label(0, "task_runs")->text(), "نُفذت 3 مرة");
    EXPECT_EQ(label(1, "task_runs")->text(), "نُفذت 0 مرة");
    EXPECT_EQ(label(0, "task_countdown")->text(), "⏱ خلال 00:10");
    // The highlight ends at ten seconds: 10 has the accent colour and 10.5 the secondary one.
    EXPECT_EQ(colour_of(label(0, "task_countdown")), hex(launcher::palette().ACCENT));
    EXPECT_EQ(colour_of(label(1, "task_countdown")), hex(launcher::palette().TEXT_SECONDARY));
    EXPECT_EQ(label(2, "task_name")->text(), "cccccccccccccccccccccccccccc");
    // The row's limit on a name is higher than that of _friendly_task_name: the name before this
    // one stays whole, and this slightly longer one is cut. 3600 seconds show with an hour part.
    EXPECT_EQ(label(3, "task_name")->text(), "ddddddddddddddddddddddddd...");
    EXPECT_EQ(label(3, "task_countdown")->text(), "⏱ خلال 1:00:00");
    // An empty list: the placeholder again.
    b.update_tasks_view(common::json::parse(R"({"waiting": []})"));
    EXPECT_TRUE(b.tasks_body->findChildren<QWidget*>("task_row").isEmpty());
    EXPECT_NE(b.tasks_body->findChild<QLabel*>("tasks_placeholder"), nullptr);
}

TEST_F(Supervision, ABrokenStationFileOrValueEndsTheUpdateWhereItIs) {
    write(paths().PEGO_FILE, "{broken");
    auto& b = make();
    // A marker value: if the failing update had already written the next task, "kept" would be
    // gone.
    b._next_task = std::pair{QString("kept"), 1.0};
    // The next task's name fails: the now text is applied, the card stays empty.
    EXPECT_THROW(b.update_tasks_view(common::json::parse(R"({"waiting": [{"name": "zz", "remaining": 3}]})")),
                 std::exception);
    // The update works in order: the current task's text first, then the next task and then the
    // rows. An error in naming the next task therefore leaves the first done and the other two
    // untouched. Reordering those steps would change what the user sees when a station file is
    // broken.
    EXPECT_EQ(b._current_task, "بانتظار المهمة الجاية");
    EXPECT_EQ(b._next_task->first, "kept");
    EXPECT_TRUE(b.tasks_body->findChildren<QWidget*>("task_row").isEmpty());
    EXPECT_THROW(b.update_tasks_view(common::json::parse("[1]")), std::exception);
    EXPECT_THROW(b.update_tasks_view(common::json::parse(R"({"waiting": 5})")), std::exception);
}

// What the alerts and the tasks look like, 700 x 200, for a look by eye.
TEST_F(Supervision, ShotsOfTheAlertsAndTheTasks) {
    auto& b = make();
    const auto shot = [&](QWidget* body, const std::string& name) {
        // Without a parent the widget is a window of its own and can be drawn even though its page
        // is hidden. It also no longer belongs to the page, so the test has to delete it at the
        // end.
        body->setParent(nullptr);  // out of the hidden page, drawn on its own
        body->setAutoFillBackground(true);
        QPalette own = body->palette();
        own.setColor(QPalette::Window, QColor(QString::fromStdString(launcher::palette().BG_CARD)));
        body->setPalette(own);
        body->setLayoutDirection(Qt::RightToLeft);
        body->resize(700, 200);
        body->show();
        body->layout()->activate();
        QApplication::processEvents();
        const QImage image = body->grab().toImage();
        // The picture has the widget's size just when one logical pixel is one image pixel, so
        // this also checks the scale the shots are taken at.
        EXPECT_EQ(image.size(), QSize(700, 200));
        launcher_test::save_shot(image, name);
    };
    b.append_log("12:00:01 - ERROR - open_inventory - could not open the dedi after 7 tries\n");
    b.append_log("WARNING - feed - berries low in the dudez room\n");
    b.append_log("CRITICAL the game window is gone\n");
    b.append_log("ERROR: json_files/console.json is missing\n");
    b.append_log("12:00:09 - WARNING - teleport - teleporter did not open\n");
    ASSERT_EQ(b.alerts_body->findChildren<QWidget*>("alert_row").size(), 4);
    shot(b.alerts_body, "supervision_alerts");
    b.update_tasks_view(common::json::parse(R"({"waiting": [
        {"name": "DUDEZRENDER", "remaining": 4}, {"name": "room 1+room 2", "remaining": 95},
        {"name": "Pego Station North", "remaining": 610}, {"name": "industry", "remaining": 3725},
        {"name": "a task name that is far too long to show", "remaining": 12}],
        "counts": {"DUDEZRENDER": 12, "room 1+room 2": 3}, "running": null, "current": "DUDEZRENDER"})"));
    ASSERT_EQ(b.tasks_body->findChildren<QWidget*>("task_row").size(), 5);
    shot(b.tasks_body, "supervision_tasks");
    // Both bodies were taken out of the page and have no owner left. The window's pointers are set
    // to null afterwards, so nothing in its destruction can follow them to freed widgets.
    delete b.alerts_body;
    delete b.tasks_body;
    b.alerts_body = nullptr;
    b.tasks_body = nullptr;
}

// ---- compact mode ----------------------------------------------------------------------------

TEST_F(Supervision, TheCardGoesByTheGameWindowOrTheWorkArea) {
    auto& b = make();
    desk->set_spawn_script({{}, std::nullopt});
    b.start_bot();
    struct place_case {
        std::optional<platform::RECT> game;
        QPoint card;
        bool minimised = false;
    };
    // The card stands 16 pixels in from the left edge of the rectangle it goes by: a game at 100
    // puts it at 116. Its height above the lower edge changes with the size of that rectangle.
    // Without a game window it goes by the work area, so its place is 752 and not the 788 of a
    // full 1080-pixel screen.
    const std::vector<place_case> cases{
        {platform::RECT{0, 0, 2560, 1440}, {16, 1112}},
        {platform::RECT{0, 0, 1920, 1080}, {16, 788}},
        {platform::RECT{100, 50, 1380, 770}, {116, 514}},
        {std::nullopt, {16, 752}},
        // A minimised game's parking rectangle is not used: the work area (0, 0, 1920, 1040) is.
        {platform::RECT{-32000, -32000, -31840, -31972}, {16, 752}, true},
    };
    for (const auto& c : cases) {
        platform::HWND game = 0;
        if (c.game) game = desk->add_window({"ARK: Survival Ascended", *c.game});
        if (c.minimised) platform::ShowWindow(game, platform::SW_MINIMIZE);
        desk->clear_events();
        b.enter_compact_mode();
        ASSERT_TRUE(b.compact_overlay);
        EXPECT_EQ(b.compact_overlay->pos(), c.card);
        EXPECT_TRUE(b._compact);
        const auto shows = desk->events_of(event_kind::show_window);
        ASSERT_FALSE(shows.empty());
        // The launcher's own window is the last one shown, minimised without being activated, so
        // that the keyboard stays with the game.
        EXPECT_EQ(shows.back().flags, static_cast<platform::DWORD>(platform::SW_SHOWMINNOACTIVE));
        EXPECT_EQ(desk->events_of(event_kind::key_event).size(), c.game ? 2u : 0u);
        // The next case must not find this case's game window, or it would place the card by the
        // old rectangle.
        if (game) desk->close_window(game);
    }
    // Entering again reuses the one card; a stop hides it and brings the window back.
    const QPointer<launcher::dialogs::CompactOverlay> card = b.compact_overlay;
    b.enter_compact_mode();
    EXPECT_EQ(b.compact_overlay, card);
    // Clears the events so that the restore looked at below comes from the stop alone.
    desk->clear_events();
    b.stop_bot_from_overlay();
    EXPECT_FALSE(b._compact);
    EXPECT_FALSE(card->isVisible());
    const auto restores = desk->events_of(event_kind::show_window);
    ASSERT_FALSE(restores.empty());
    EXPECT_EQ(restores.back().flags, static_cast<platform::DWORD>(platform::SW_RESTORE));
    // Stopped: entering does nothing, the stop from the card does nothing.
    b.enter_compact_mode();
    EXPECT_FALSE(b._compact);
    desk->clear_events();
    b.stop_bot_from_overlay();
    EXPECT_TRUE(desk->events_of(event_kind::job_terminate).empty());
}

TEST_F(Supervision, AMinimisedGameIsRestoredAndTheMapEventOfTheRootEndsCompactMode) {
    auto& b = make();
    desk->set_spawn_script({{}, std::nullopt});
    b.start_bot();
    const platform::HWND game = desk->add_window({"ARK: Survival Ascended", {0, 0, 1920, 1080}});
    platform::ShowWindow(game, platform::SW_MINIMIZE);
    desk->clear_events();
    b.enter_compact_mode();
    const auto shows = desk->events_of(event_kind::show_window);
    // The game is handled first: it is restored and brought to the front before the launcher
    // minimises itself, which accounts for the second event.
    ASSERT_GE(shows.size(), 2u);
    EXPECT_EQ(shows[0].hwnd, game);
    EXPECT_EQ(shows[0].flags, static_cast<platform::DWORD>(platform::SW_RESTORE));
    EXPECT_EQ(desk->foreground_window(), game);
    // Map events of children pass through the same handler. If they counted, a child of the window
    // being shown would end compact mode, so just the root's own event may do it.
    QWidget child(root.get());
    b._on_root_map(&child);
    EXPECT_TRUE(b._compact) << "a child's map event";
    b._on_root_map(root.get());
    EXPECT_FALSE(b._compact);
    EXPECT_FALSE(b.compact_overlay->isVisible());
}

// ---- hotkeys -------------------------------------------------------------------------------

TEST_F(Supervision, TheHotkeysRegisterAndThePollRunsTheirActionsInOrder) {
    constexpr platform::UINT mods = platform::MOD_CONTROL | platform::MOD_SHIFT;
    // Refuses the second hotkey as if another program held it. The first must still be registered,
    // and the refusal has to be written to the hotkey log.
    desk->set_hotkey_refused(mods, 0x53);
    auto& b = make();
    // Registration happens on the listener's own thread, some time after the window was built, so
    // the test waits for both attempts before looking at them.
    ASSERT_TRUE(spin_until([&] { return desk->events_of(event_kind::register_hotkey).size() == 2; }));
    const auto registrations = desk->events_of(event_kind::register_hotkey);
    EXPECT_EQ(registrations[0].data, 1u);
    EXPECT_EQ(registrations[0].vk, 0x4D);
    // 0x4006 is control (2) and shift (4) together with MOD_NOREPEAT (0x4000), so a key held down
    // gives one press and not a stream of toggles.
    EXPECT_EQ(registrations[0].flags, 0x4006u);
    EXPECT_EQ(registrations[1].data, 2u);
    EXPECT_EQ(registrations[1].vk, 0x53);
    // The file exists from its opening on: the wait is for the whole line.
    EXPECT_TRUE(spin_until([&] {
#if defined(_WIN32)
        const char* end = "\r\n";  // the log is text: the system's line end
#else
        const char* end = "\n";
#endif
        return read(paths().HOTKEY_LOG_FILE).find(std::string(" hotkey 2 unavailable (another app already uses it)") + end) !=
               std::string::npos;
    })) << read(paths().HOTKEY_LOG_FILE);

    // Ctrl+Shift+M with the engine running: compact; again: back.
    desk->set_spawn_script({{}, std::nullopt});
    b.start_bot();
    desk->press_hotkey(mods, 0x4D);
    // The press is taken by the listener's thread, but the action runs when the window polls. One
    // poll may come too early, so polling is repeated until the effect shows.
    ASSERT_TRUE(spin_until([&] {
        b._poll_hotkeys();
        return b._compact;
    }));
    desk->press_hotkey(mods, 0x4D);
    ASSERT_TRUE(spin_until([&] {
        b._poll_hotkeys();
        return !b._compact;
    }));
    // An unknown id is dropped; id 2 stops.
    desk->post_message_to_listener(platform::WM_HOTKEY, 9);
    // The registration of id 2 was refused above, so the message is posted directly. The id 9
    // queued before it must be dropped without holding up the stop behind it.
    desk->post_message_to_listener(platform::WM_HOTKEY, 2);
    ASSERT_TRUE(spin_until([&] {
        b._poll_hotkeys();
        return !b.engine_running();
    }));
}

// The listener keeps its own copy of the log's path: a layout replaced while the listener is
// still refusing leaves no file but the hotkey log it started with.
TEST_F(Supervision, AListenerWritesOnlyTheHotkeyLogItStartedWith) {
    constexpr platform::UINT mods = platform::MOD_CONTROL | platform::MOD_SHIFT;
    // With both hotkeys refused each listener writes two lines to its log, which gives the test
    // something to count.
    desk->set_hotkey_refused(mods, 0x4D);
    desk->set_hotkey_refused(mods, 0x53);
    const auto names_in = [](const fs::path& folder) {
        std::set<std::string> out;
        for (const auto& entry : fs::directory_iterator(folder)) out.insert(entry.path().filename().string());
        return out;
    };
    // A working folder of its own: what a path gone astray writes there is this test's alone.
    const fs::path working = installation::root / "working";
    fs::create_directories(working);
    const fs::path was_working = fs::current_path();
    fs::current_path(working);
    struct back_to {
        // The destructor puts the working folder back even when a fatal check returns early from
        // the test, so later tests do not run in this one's folder.
        fs::path folder;
        ~back_to() { fs::current_path(folder); }
    } back{was_working};
    const fs::path first_log = paths().HOTKEY_LOG_FILE;
    // The qualified name is needed because the fixture has a member called root too, the window's
    // widget, which hides the base class's folder.
    const fs::path launcher_dir = installation::root;
    constexpr int windows = 12;
    for (int run = 0; run < windows; ++run) {
        launcher::set_layout(launcher::make_folder_layout(launcher_dir, launcher_dir / "tmp"));
        make();
        // A longer path each time: the old one's bytes are freed.
        const fs::path elsewhere = launcher_dir / ("elsewhere_" + std::string(static_cast<std::size_t>(40 + run), 'x'));
        fs::create_directories(elsewhere);
        // The layout is replaced while the listener may still be starting. If the listener read
        // the path through the layout at this point, its lines would land in the new folder or
        // under a path whose memory was already reused.
        launcher::set_layout(launcher::make_folder_layout(launcher_dir, elsewhere));
        ASSERT_TRUE(spin_until([&] { return desk->listeners_waiting() == 1; }));
        bot.reset();
        root.reset();
    }
    const std::string text = read(first_log);
    // Twelve windows with two refusals each make 24 lines, and all must be in the first log. The
    // checks below look for strays in the replaced folders and in the working folder.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 * windows) << text;
    for (const auto& entry : fs::directory_iterator(launcher_dir)) {
        if (entry.path().filename().string().starts_with("elsewhere_")) {
            EXPECT_TRUE(fs::is_empty(entry.path())) << entry.path();
        }
    }
    EXPECT_EQ(names_in(working), std::set<std::string>{});
}

TEST_F(Supervision, TwoPressesBetweenTwoPollsBothRunAtTheNextTheToggleFirst) {
    constexpr platform::UINT mods = platform::MOD_CONTROL | platform::MOD_SHIFT;
    auto& b = make();
    b._hotkey_timer->stop();  // this test polls by itself
    // Both keys registered and one listener waiting means the listener has finished its start, so
    // neither press can be lost.
    ASSERT_TRUE(spin_until([&] { return desk->hotkeys().size() == 2 && desk->listeners_waiting() == 1; }));
    desk->set_spawn_script({{}, std::nullopt});
    b.start_bot();
    desk->press_hotkey(mods, 0x4D);
    desk->press_hotkey(mods, 0x53);
    // The listener has queued both once it waits again with nothing left to take.
    ASSERT_TRUE(spin_until([&] { return desk->messages_pending() == 0 && desk->listeners_waiting() == 1; }));
    b._poll_hotkeys();
    // A stopped engine makes entering compact mode do nothing, so the card can exist just if the
    // toggle ran before the stop. The stop then ended compact mode again.
    EXPECT_TRUE(b.compact_overlay) << "the toggle ran while the engine ran";
    EXPECT_FALSE(b.engine_running()) << "then the stop";
    EXPECT_FALSE(b._compact);
}

// A window ends its own listener as it goes, so no listener is left starting or waiting inside
// the platform layer when the program's static objects go; another window's listener waits on.
TEST_F(Supervision, AWindowEndsItsOwnHotkeyListenerAsItGoes) {
    auto& b = make();
    ASSERT_TRUE(spin_until([&] { return desk->listeners_waiting() == 1; }));
    auto other_root = std::make_unique<QWidget>();
    auto other = std::make_unique<TorvanekBot>(other_root.get());
    ASSERT_TRUE(spin_until([&] { return desk->listeners_waiting() == 2; }));
    // The count below is read at once, without waiting. The destructor must therefore end the
    // listener and wait for it, and not just ask it to finish.
    other.reset();
    other_root.reset();
    EXPECT_EQ(desk->listeners_waiting(), 1) << "the gone window's listener ended with it";
    desk->set_spawn_script({{}, std::nullopt});
    b.start_bot();
    desk->post_message_to_listener(platform::WM_HOTKEY, 2);
    EXPECT_TRUE(spin_until([&] {
        b._poll_hotkeys();
        return !b.engine_running();
    })) << "the one left still takes the presses";
    bot.reset();
    root.reset();
    EXPECT_EQ(desk->listeners_waiting(), 0);
    // Gone at once, its listener perhaps not yet started.
    for (int i = 0; i < 20; ++i) {
        make();
        bot.reset();
        root.reset();
        EXPECT_EQ(desk->listeners_waiting(), 0);
    }
}

TEST_F(Supervision, AFailingHotkeyActionIsLoggedAndLeavesTheRestForTheNextPoll) {
    constexpr platform::UINT mods = platform::MOD_CONTROL | platform::MOD_SHIFT;
    auto& b = make();
    ASSERT_TRUE(spin_until([&] { return desk->hotkeys().size() == 2; }));
    desk->set_spawn_script({{}, std::nullopt});
    b.start_bot();
    desk->set_monitors({});  // no work area: entering compact mode raises
    desk->press_hotkey(mods, 0x4D);
    desk->press_hotkey(mods, 0x53);
    // The press that fails is logged and ends that poll, so the stop queued behind it is not lost
    // but stays for the next one. The polls go on until the log has the message, and the second
    // wait allows for the stop still being to come.
    ASSERT_TRUE(spin_until([&] {
        b._poll_hotkeys();
        return read(paths().HOTKEY_LOG_FILE).find(" hotkey action failed: ") != std::string::npos;
    }));
    ASSERT_TRUE(spin_until([&] {
        b._poll_hotkeys();
        return !b.engine_running();
    })) << "the stop waited for the next poll";
}

// A tray icon that shows nothing and records its balloons. The list is shared, so the test can
// still read it after the window has destroyed the icon.
struct message_tray : launcher::tray_icon_base {
    bool shown() const override { return true; }
    void show_message(const QString& title, const QString& message) override { messages->push_back(title + "|" + message); }
    std::shared_ptr<std::vector<QString>> messages = std::make_shared<std::vector<QString>>();
};

TEST_F(Supervision, InTheTrayTheEngineEndingShowsABalloonAndTheTrayItemsStopAndQuit) {
    auto& b = make();
    auto messages = std::make_shared<std::vector<QString>>();
    b.tray_available = [] { return true; };
    b.make_tray = [messages](const launcher::tray_request&) {
        auto tray = std::make_unique<message_tray>();
        tray->messages = messages;
        return tray;
    };
    desk->set_spawn_script({{}, std::nullopt});
    b.start_bot();
    choice = QStringLiteral("minimize");
    b.on_close();
    ASSERT_TRUE(b.tray_icon);
    EXPECT_TRUE(log().contains("تم تصغير التطبيق للخلفية، البوت مستمر بالعمل"));
    EXPECT_TRUE(b.engine_running()) << "it keeps running";
    // The engine ends by itself while the window is in the tray, where no toast would be seen, so
    // the notice has to come as a balloon.
    desk->last_spawn()->finish(0);
    ASSERT_TRUE(spin_until([&] { return !messages->empty(); }));
    EXPECT_EQ(messages->front(), "TORVANEKBOT|البوت توقف عن العمل");
    // The stop item, then the quit item with an engine running.
    b.start_bot();
    b.tray_icon->on_stop();
    // The tray's stop need not take effect within the call, so the test waits for the process to
    // be released.
    ASSERT_TRUE(spin_until([&] { return !b.process; }));
    b.start_bot();
    // Quitting destroys the window's hold on the process, so the run is kept here to see that the
    // engine was ended too and not left playing without a launcher.
    const auto run = desk->last_spawn();
    b.tray_icon->on_quit();
    EXPECT_TRUE(spin_until([&] { return run->exit_code().has_value(); }));
    EXPECT_FALSE(b.tray_icon);
}

// ---- close flow ------------------------------------------------------------------------------

TEST_F(Supervision, ClosingAsksWhatBecomesOfTheEngine) {
    auto& b = make();
    desk->set_spawn_script({{}, std::nullopt});
    b.start_bot();
    b.enter_compact_mode();
    // No value at all is what Escape gives. It must act like "cancel" and not fall through to
    // closing or stopping.
    choice.reset();  // Escape
    b.on_close();
    EXPECT_FALSE(b._compact) << "the full window came back first";
    EXPECT_TRUE(b.engine_running());
    EXPECT_TRUE(root->isVisible());
    choice = QStringLiteral("cancel");
    b.on_close();
    EXPECT_TRUE(root->isVisible());
    // Counts the log's lines before the answer. "stop" ends the engine on the way out, and the
    // line that stop_bot would add to the log must not appear.
    const auto lines = log().count("\n");
    choice = QStringLiteral("stop");
    b.on_close();
    EXPECT_FALSE(b.engine_running());
    EXPECT_FALSE(root->isVisible());
    EXPECT_EQ(log().count("\n"), lines) << "no stop line";
}

// The real question: its title and message, then minimise, stop, cancel from right to left,
// only stop in the danger red; its answer is the one chosen.
TEST_F(Supervision, TheCloseQuestionShowsItsTextsAndThreeChoicesInOrder) {
    auto& b = make();
    desk->set_spawn_script({{}, std::nullopt});
    b.start_bot();
    // The fixture answers this question itself, so the real dialog is put back for this test.
    b.choose_on_close = [&b](const QString& title, const QString& message) { return b._ask_close_choice(title, message); };
    QStringList texts, labels;
    std::vector<int> lefts;
    std::vector<bool> red;
    QTimer answer_it;
    // on_close does not return while the dialog is open, so the answer has to come from a timer
    // that runs in the dialog's own event loop. It looks every 5 ms until a visible dialog is
    // found, then stops itself first so that the dialog is read and answered once.
    QObject::connect(&answer_it, &QTimer::timeout, [&] {
        launcher::dialogs::ChoiceDialog* dialog = nullptr;
        for (auto* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<launcher::dialogs::ChoiceDialog*>(w); d && d->isVisible()) dialog = d;
        }
        if (dialog == nullptr) return;
        answer_it.stop();
        for (auto* l : dialog->body->findChildren<QLabel*>()) texts << l->text();
        for (auto* w : dialog->button_widgets) {
            auto* button = static_cast<launcher::widgets::ArkButton*>(w);
            labels << button->item(button->label).text;
            lefts.push_back(button->mapTo(dialog, QPoint(0, 0)).x());
            // The danger button is recognised by its edge colour, compared with that of the danger
            // colour set.
            red.push_back(button->colors.edge == launcher::widgets::ark_button_colour_set(true).edge);
        }
        dialog->_choose(QVariant(QStringLiteral("cancel")));
    });
    answer_it.start(5);
    b.on_close();
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts[0], QStringLiteral("تأكيد الإغلاق"));
    EXPECT_EQ(texts[1], QStringLiteral("البوت لين الحين شغّال، شنو تبي تسوي؟"));
    EXPECT_EQ(labels, (QStringList{QStringLiteral("تصغير للخلفية"), QStringLiteral("إيقاف وإغلاق"), QStringLiteral("إلغاء")}));
    ASSERT_EQ(lefts.size(), 3u);
    // A larger x is further right, so this order is the one an Arabic reader meets from right to
    // left.
    EXPECT_GT(lefts[0], lefts[1]);
    EXPECT_GT(lefts[1], lefts[2]);
    EXPECT_EQ(red, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(b.engine_running()) << "cancel keeps the engine";
    EXPECT_TRUE(root->isVisible());
}

TEST_F(Supervision, ClosingWithNoEngineOnlyConfirms) {
    auto& b = make();
    // With no engine the yes-or-no question is asked and the three-way one is not, so answer
    // decides here and choice plays no part.
    answer = false;
    b.on_close();
    EXPECT_TRUE(root->isVisible());
    answer = true;
    b.on_close();
    EXPECT_FALSE(root->isVisible());
}

// The answer to a close question does what it says: the start and stop keys do nothing while
// it is open, and an engine started meanwhile another way is asked about before anything closes.
TEST_F(Supervision, TheCloseAnswerActsOnTheEngineAsItIsWhenAnswered) {
    constexpr platform::UINT mods = platform::MOD_CONTROL | platform::MOD_SHIFT;
    enum class meanwhile { f5, stop_hotkey, started_elsewhere };
    struct close_case {
        const char* name;
        bool running;           // when the close is asked for
        meanwhile during;       // while the first question is open
        std::optional<QString> running_answer;  // to the question about a running engine
        std::vector<QString> asked;             // the questions' titles, in order
        bool runs_after;
        bool closed;
    };
    const QString confirm_title = QStringLiteral("إغلاق التطبيق");
    const QString choice_title = QStringLiteral("تأكيد الإغلاق");
    // A key pressed under the question must change nothing: F5 leaves the engine stopped and the
    // close goes on, and the stop hotkey leaves it running. When the engine was started by another
    // way, the yes to the first question no longer covers the situation, so the second question
    // follows and its answer decides both the engine and the window.
    const std::vector<close_case> cases{
        {"F5 under the question of a stopped engine", false, meanwhile::f5, std::nullopt, {confirm_title}, false, true},
        {"the stop hotkey under the question of a running one", true, meanwhile::stop_hotkey, QStringLiteral("cancel"),
         {choice_title}, true, false},
        {"started another way, then stop and close", false, meanwhile::started_elsewhere, QStringLiteral("stop"),
         {confirm_title, choice_title}, false, true},
        {"started another way, then cancel", false, meanwhile::started_elsewhere, QStringLiteral("cancel"),
         {confirm_title, choice_title}, true, false},
    };
    for (const auto& c : cases) {
        auto& b = make();
        b._hotkey_timer->stop();  // polled here
        ASSERT_TRUE(spin_until([&] { return desk->hotkeys().size() == 2 && desk->listeners_waiting() == 1; })) << c.name;
        desk->set_spawn_script({{}, std::nullopt});
        if (c.running) b.start_bot();
        std::vector<QString> asked;
        bool first = true;
        // Runs within the question, before its answer is returned, which is the moment the test is
        // about. It acts once, so the second question is answered without starting or pressing
        // anything again.
        const auto under_the_question = [&] {
            if (!first) return;
            first = false;
            if (c.during == meanwhile::f5) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
                // A key goes to the widget with the focus. Without one the root gets it, so the F5
                // handler is reached even when the test's window is not active.
                QWidget* focus = QApplication::focusWidget();
                QApplication::sendEvent(focus != nullptr ? focus : root.get(), &press);
            } else if (c.during == meanwhile::stop_hotkey) {
                desk->press_hotkey(mods, 0x53);
                ASSERT_TRUE(spin_until([&] { return desk->messages_pending() == 0 && desk->listeners_waiting() == 1; }));
                b._poll_hotkeys();
            } else {
                b.start_bot();
            }
        };
        // Replaces the fixture's replies with ones that note the title. The list of titles shows
        // which questions were asked and in what order, and the yes given here must not close the
        // window by itself if an engine has meanwhile started.
        b.confirm = [&](const QString& title, const QString&, const QString&, bool) {
            asked.push_back(title);
            under_the_question();
            return true;
        };
        b.choose_on_close = [&](const QString& title, const QString&) {
            asked.push_back(title);
            under_the_question();
            return c.running_answer;
        };
        b.on_close();
        EXPECT_EQ(asked, c.asked) << c.name;
        EXPECT_EQ(b.engine_running(), c.runs_after) << c.name;
        EXPECT_EQ(root->isVisible(), !c.closed) << c.name;
        // The cases that end in "cancel" leave an engine running, so it is stopped here before its
        // window goes and the next case begins.
        if (b.engine_running()) b.stop_bot();
        bot.reset();
        root.reset();
    }
}

}  // namespace
