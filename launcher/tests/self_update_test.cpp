// The launcher's self-update on the main window: the check's schedule and answers, the update
// card, and the download and install against a loopback server, with the fake desktop's
// code-signing check and process starts.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QWidget>

#include "constants/class_constants.hpp"
#include "constants/palette.hpp"
#include "dialogs/toast.hpp"
#include "launcher_fixture.hpp"
#include "loopback_http.hpp"
#include "render_shots.hpp"
#include "utilities/text_direction.hpp"
#include "widgets/ghost_button.hpp"
#include "widgets/rounded_button.hpp"
#include "widgets/seams.hpp"
#include "window/torvanekbot.hpp"
#include "zip_maker.hpp"

namespace {

namespace fs = std::filesystem;
using launcher::TorvanekBot;
using launcher_test::http_reply;
using launcher_test::loopback_http;
using launcher_test::ok_reply;

// Kept without direction marks: the card's status line is compared through launcher::rtl, a toast
// with the bare text.
const QString checking_text = QStringLiteral("جاري البحث عن تحديث...");
const QString installing_text = QStringLiteral("جاري تثبيت التحديث - البرنامج بيتقفل ويرجع يفتح لحاله...");
const QString no_answer_text = QStringLiteral("ما قدرت أتصل بالموقع - تأكد من الإنترنت");

QString offered_text(const QString& version) {
    return launcher::rtl(QStringLiteral("فيه تحديث جديد: v") + version +
                         QStringLiteral(" (عندك v1.0.7) - التحديث ينزل ويتثبت لحاله، وإعداداتك تبقى مثل ما هي"));
}
// With no offered version the line names the running one alone, which is what the card shows
// before a check has been answered. The parts are joined first and wrapped once.
QString current_text(const QString& offered = {}) {
    QString line = QStringLiteral("الإصدار الحالي v1.0.7");
    if (!offered.isEmpty()) line += QStringLiteral(" - آخر إصدار بالموقع v") + offered;
    return launcher::rtl(line);
}
QString new_version_toast(const QString& version) {
    return QStringLiteral("فيه تحديث جديد v") + version + QStringLiteral(" - من الإعدادات اضغط \"تحديث الحين\"");
}
QString progress_text(int pct) {
    return launcher::rtl(QStringLiteral("جاري تنزيل التحديث... ") + QString::number(pct) + QStringLiteral("%"));
}

// A toast reduced to what the tests compare; the defaulted equality lets whole lists be checked at
// once, count and order included.
struct toast_seen {
    std::string kind;
    QString text;
    friend bool operator==(const toast_seen&, const toast_seen&) = default;
};

// A tray icon that notes whether the window was still shown when it went.
struct note_tray : launcher::tray_icon_base {
    // Runs inside the destructor, so a test can look at the window at the very moment the launcher
    // lets the tray icon go.
    std::function<void()> on_gone;
    ~note_tray() override {
        if (on_gone) on_gone();
    }
    bool shown() const override { return true; }
    void show_message(const QString&, const QString&) override {}
};

// A launcher whose outside contacts are replaced by the fixture. make() builds it, build_card()
// adds the card, offer() sets the version the next probe returns and check() runs one probe to its
// end. For an install, offered_card() brings the card to an offered update and run_update()
// carries it through. Timers are collected rather than waited for, but the probes and downloads
// run on real threads.
class SelfUpdate : public launcher_test::installation {
protected:
    void SetUp() override {
        installation::SetUp();
        launcher::settle_theme();
        desk->set_monitors({{0, 0, 1920, 1080}});
        desk->set_work_areas({{0, 0, 1920, 1040}});
        // Emptied by hand because one test calls TearDown and SetUp again on the same object for
        // each of its cases.
        update_timers.clear();
        questions.clear();
        statuses.clear();
        order.clear();
        fetches = 0;
        engine_on = false;
        answer = true;
        // Must be in place before make(), as the launcher arms its first check while it is
        // constructed. The action is stored with its delay and runs when a test calls it.
        launcher::update_testing::set_update_timer(
            [this](int delay, std::function<void()> action) { update_timers.emplace_back(delay, std::move(action)); });
    }
    void TearDown() override {
        // The workers call lambdas that hold this fixture, so they have to end before the launcher
        // and the fixture's members go. A test that stopped before make() has no launcher to wait
        // for.
        if (bot) wait_for([this] { return bot->_update_workers() == 0; });
        card_host.reset();
        bot.reset();
        root.reset();
        timers.reset();
        // The stored timer function captures this fixture and would otherwise outlive it.
        launcher::update_testing::set_update_timer({});
        installation::TearDown();
    }

    TorvanekBot& make() {
        timers = std::make_unique<launcher::widgets::testing::manual_timers>();
        root = std::make_unique<QWidget>();
        bot = std::make_unique<TorvanekBot>(root.get());
        // Stands in for the question box: what was asked is kept and the preset answer is
        // returned. An update question must not be styled as dangerous.
        bot->confirm = [this](const QString& title, const QString& message, const QString& confirm_text, bool danger) {
            questions.push_back({title, message, confirm_text});
            EXPECT_FALSE(danger);
            return answer;
        };
        // Called on a worker thread, and two checks can overlap, so the count and the offer are
        // read under the lock.
        bot->fetch_version = [this] {
            std::lock_guard<std::mutex> hold(offer_lock);
            ++fetches;
            return offered;
        };
        // The first function tells whether the engine runs, the second stops it. The stop is noted
        // so that its place relative to the download request can be checked.
        bot->update_engine = {[this] { return engine_on; },
                              [this] {
                                  note("engine stopped");
                                  engine_on = false;
                              }};
        bot->update_page_url = "https://updates.example/torvanekbot";
        // Left empty here; run_update sets it to the address of the test's own server.
        bot->update_download_url = "";
        bot->update_publisher = "The Maker";
        return *bot;
    }
    // The card in a window of its own, as the settings page holds it.
    void build_card() {
        card_host = std::make_unique<QWidget>();
        card_host->resize(700, 200);
        bot->_build_update_card(card_host.get());
        // Connected after the card is built, so its first text is not in the list and statuses
        // holds later changes only.
        QObject::connect(bot->update_status_var.get(), &launcher::widgets::TextVariable::changed,
                         [this](const QString& text) { statuses.push_back(text); });
        // Shown because a child widget does not count as visible until its window is.
        card_host->show();
        QApplication::processEvents();
    }
    void offer(std::optional<std::string> version) {
        std::lock_guard<std::mutex> hold(offer_lock);
        offered = std::move(version);
    }
    void note(const std::string& what) {
        std::lock_guard<std::mutex> hold(offer_lock);
        // Shares the lock with the offer, since notes come both from the engine's stop and from
        // the server's request callback.
        order.push_back(what);
    }
    std::vector<std::string> noted() {
        std::lock_guard<std::mutex> hold(offer_lock);
        return order;
    }
    // Real threads do the work: the test waits for them, not for any game time.
    static bool wait_for(const std::function<bool()>& done) {
        // The 60 seconds are an upper limit for a slow machine; the loop returns at the first pass
        // where the condition holds.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until) {
            // Workers hand their results to the window through the event queue, so without this a
            // condition that depends on them would not come true.
            QApplication::processEvents();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // Every worker has ended and what it posted has run.
    void settle() {
        ASSERT_TRUE(wait_for([this] { return bot->_update_workers() == 0; }));
        // The worker count can reach zero while results are still queued, and handling one event
        // may queue another, hence several passes.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    void check(bool user_initiated) {
        bot->_check_update_async(user_initiated);
        settle();
    }
    std::vector<toast_seen> toasts() const {
        std::vector<toast_seen> out;
        const auto& styles = launcher::class_constants::class_colours().Toast.STYLES;
        for (const auto& t : bot->_toasts) {
            auto* toast = qobject_cast<launcher::dialogs::Toast*>(t.data());
            // A toast that is already gone leaves a null pointer behind and is skipped.
            if (toast == nullptr) continue;
            toast_seen seen;
            // The kind is found backwards from the icon the toast shows; an icon that matches no
            // style leaves it empty and makes the comparison fail.
            for (const auto& s : styles)
                if (QString::fromUtf8(s.icon.data(), static_cast<qsizetype>(s.icon.size())) == toast->icon)
                    seen.kind = std::string(s.kind);
            // The icon is a label too, so the one whose text equals it is passed over and the
            // message remains.
            for (auto* label : toast->findChildren<QLabel*>())
                if (label->text() != toast->icon) seen.text = label->text();
            out.push_back(seen);
        }
        return out;
    }
    QString status() const { return bot->update_status_var->get(); }
    QColor status_colour() const { return bot->update_status_label->palette().color(QPalette::WindowText); }
    // Placed means being an item of the row's layout, where indexOf gives -1 for a widget it does
    // not hold. Visibility is a separate question.
    bool button_placed() const { return bot->_update_row->indexOf(bot->update_now_button) >= 0; }
    launcher::widgets::GhostButton* check_button() const {
        return card_host->findChild<launcher::widgets::GhostButton*>();
    }
    std::vector<platform::fake::event> starts() const {
        return desk->events_of(platform::fake::event_kind::start_process);
    }
    fs::path work_dir() const { return paths().HOTKEY_LOG_FILE.parent_path() / "torvanekbot_update"; }

    // An update offered on the card, ready for the button.
    void offered_card(const std::string& version = "1.0.8") {
        make();
        build_card();
        offer(version);
        check(false);
        // The background check above has already shown its own toast. Counting it here and
        // clearing the statuses leaves just what the update itself produces.
        toasts_before = toasts().size();
        statuses.clear();
        ASSERT_TRUE(bot->_update_available());
    }
    // The update started and run to its end (a failure or the close being armed).
    void run_update(const std::string& download_url) {
        bot->update_download_url = download_url;
        bot->start_update();
        // Returns once the worker has ended, but the launcher is not closed yet: that waits in
        // update_timers for the test to run it.
        settle();
    }
    std::vector<toast_seen> new_toasts() const {
        auto all = toasts();
        return std::vector<toast_seen>(all.begin() + static_cast<std::ptrdiff_t>(toasts_before), all.end());
    }
    // What a failed update must leave behind: one error toast, the same text on the card for a
    // moment, and then the offered card with its button, ready for another try.
    void expect_offered_again_after(const QString& failure) {
        EXPECT_FALSE(bot->_update_running);
        EXPECT_EQ(new_toasts(), (std::vector<toast_seen>{{"error", failure}}));
        // Progress texts may come before these two, so the list is read from its end.
        ASSERT_GE(statuses.size(), 2u);
        EXPECT_EQ(statuses[statuses.size() - 2], launcher::rtl(failure));  // in DANGER, then the refresh
        EXPECT_EQ(status(), offered_text("1.0.8"));
        EXPECT_EQ(status_colour(), QColor(QStringLiteral("#3DDC84")));
        EXPECT_TRUE(button_placed());
    }
    std::string zip_with(const launcher_test::zip_members& members) {
        // The same file is overwritten by each call; the returned bytes are what the server sends,
        // so earlier archives stay intact.
        const fs::path file = root_dir() / "made.zip";
        EXPECT_TRUE(launcher_test::make_zip(file, members));
        return read(file);
    }
    // The qualified name is needed because the root widget below hides the base class's folder of
    // the same name.
    const fs::path& root_dir() const { return installation::root; }

    std::unique_ptr<launcher::widgets::testing::manual_timers> timers;
    std::unique_ptr<QWidget> root;
    std::unique_ptr<TorvanekBot> bot;
    std::unique_ptr<QWidget> card_host;
    // The delay in milliseconds with its action, in the order armed, so back() is the latest.
    std::vector<std::pair<int, std::function<void()>>> update_timers;
    struct question {
        QString title, message, confirm_text;
    };
    std::vector<question> questions;
    bool answer = true;
    bool engine_on = false;
    // Guards offered, fetches and order while workers run. The tests read fetches without it, but
    // after settle(), when no worker is left.
    std::mutex offer_lock;
    std::optional<std::string> offered;
    int fetches = 0;
    std::vector<std::string> order;
    // Each text the card's status line has taken since the card was built or the list was last
    // cleared.
    std::vector<QString> statuses;
    std::size_t toasts_before = 0;
};

// ---- the check and the card ---------------------------------------------------------------------

TEST_F(SelfUpdate, OfferedVersionsCompareAsNumbers) {
    make();
    build_card();
    struct offer_case {
        std::string offered;
        bool newer;
    };
    const std::vector<offer_case> cases{
        {"1.0.10", true},  // 10 > 7, not "1" < "7"
        {"1.0.7.0", true},  // the longer with an equal beginning
        {"1.0.7.0.9", true},  // only four parts count: as 1.0.7.0
        {"1.0.6", false},
        {"1.0.7", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offered);
        offer(c.offered);
        // A user's check, since the background one shows its toast a single time; back() is
        // therefore the answer to this very case.
        check(true);
        const QString version = QString::fromStdString(c.offered);
        EXPECT_EQ(bot->_update_available(), c.newer);
        EXPECT_EQ(button_placed(), c.newer);
        // The text shows the version as it was offered, even where the comparison drops a part:
        // 1.0.7.0.9 is displayed in full.
        EXPECT_EQ(status(), c.newer ? offered_text(version) : current_text(version));
        EXPECT_EQ(status_colour(), QColor(QString::fromStdString(c.newer ? "#3DDC84" : launcher::palette().TEXT_SECONDARY)));
        EXPECT_EQ(toasts().back(), c.newer ? (toast_seen{"info", new_version_toast(version)})
                                           : (toast_seen{"success", QStringLiteral("عندك آخر إصدار")}));
    }
    bot->latest_version = "1.0.7.0.9";
    // The fifth part is cut off, so both give the same four numbers. That is still longer than
    // 1.0.7, which is why it counts as newer.
    EXPECT_EQ(launcher::version_tuple(*bot->latest_version), launcher::version_tuple("1.0.7.0"));
}

TEST_F(SelfUpdate, TheFirstCheckComesAfterEightSecondsThenEverySixHours) {
    make();
    ASSERT_EQ(update_timers.size(), 1u);
    EXPECT_EQ(update_timers[0].first, 8000);
    offer(std::nullopt);
    for (int round = 1; round <= 3; ++round) {
        // Moved out before the call: the action appends the next timer to this vector, which may
        // reallocate and destroy a function that is still running.
        auto next = std::move(update_timers.back().second);
        next();
        settle();
        EXPECT_EQ(fetches, round);
        ASSERT_EQ(update_timers.size(), static_cast<std::size_t>(round + 1));
        // 6 x 60 x 60 x 1000 ms, the same gap after each round, and one new timer per round.
        EXPECT_EQ(update_timers.back().first, 21600000);
    }
    EXPECT_TRUE(toasts().empty());  // a background check that gets no answer is silent
}

TEST_F(SelfUpdate, AProbeThatThrowsIsNoAnswerAndTheScheduleGoesOn) {
    make();
    build_card();
    bot->fetch_version = []() -> std::optional<std::string> { throw std::runtime_error("probe broke"); };
    // Called directly in place of the first timer, which stays in the list; the one armed here is
    // the second.
    bot->_schedule_update_check();
    settle();
    ASSERT_EQ(update_timers.size(), 2u);
    EXPECT_EQ(update_timers.back().first, 21600000);
    EXPECT_TRUE(toasts().empty());
    check(true);
    // Exactly one toast after both checks shows that the background one stayed silent and that the
    // exception was treated like a missing answer.
    EXPECT_EQ(toasts(), (std::vector<toast_seen>{{"error", no_answer_text}}));
    EXPECT_EQ(status(), current_text());
}

// A build without an update address has nobody to ask: the user reads that, not a check of
// the connection; the background check stays silent.
TEST_F(SelfUpdate, ACopyWithoutAnUpdateAddressSaysSo) {
    make();
    bot->update_page_url.clear();
    build_card();
    // The probe has no answer either, so this also shows that the missing address is reported
    // ahead of the connection error.
    offer(std::nullopt);
    check(false);
    EXPECT_TRUE(toasts().empty());
    check(true);
    EXPECT_EQ(toasts(), (std::vector<toast_seen>{{"info", QStringLiteral("هذي النسخة ما فيها عنوان للتحديثات - ما تقدر تتحقق منها")}}));
    EXPECT_EQ(status(), current_text());
}

TEST_F(SelfUpdate, TheBackgroundToastComesOnceAUserChecksEveryOne) {
    make();
    build_card();
    offer("1.0.8");
    check(false);
    EXPECT_EQ(toasts(), (std::vector<toast_seen>{{"info", new_version_toast("1.0.8")}}));
    // The flag belongs to the launcher and not to a version: the later 1.0.9 changes the card but
    // gives no second background toast.
    EXPECT_TRUE(bot->_update_toast_shown);
    offer("1.0.9");  // six hours later, newer still
    check(false);
    EXPECT_EQ(toasts().size(), 1u);
    EXPECT_EQ(status(), offered_text("1.0.9"));
    check(true);
    check(true);
    // One from the first background check and one from each of the two user checks.
    EXPECT_EQ(toasts().size(), 3u);
    EXPECT_EQ(toasts().back(), (toast_seen{"info", new_version_toast("1.0.9")}));
}

TEST_F(SelfUpdate, AFailedCheckKeepsWhatTheLastGoodOneFound) {
    make();
    build_card();
    EXPECT_EQ(status(), current_text());  // no version known
    EXPECT_FALSE(button_placed());
    offer("1.0.8");
    check(false);
    offer(std::nullopt);
    check(false);  // silent
    EXPECT_EQ(toasts().size(), 1u);
    check(true);
    EXPECT_EQ(toasts().back(), (toast_seen{"error", no_answer_text}));
    // A probe without an answer does not clear the known version, so the card still has an update
    // to offer.
    EXPECT_EQ(bot->latest_version, "1.0.8");
    EXPECT_EQ(status(), offered_text("1.0.8"));  // the checking text is replaced by the card as it was
    EXPECT_TRUE(button_placed());
}

TEST_F(SelfUpdate, AUserCheckWritesTheCheckingTextAndTheAnswerRefreshesTheCard) {
    make();
    build_card();
    offer("1.0.6");
    check(false);
    const QColor before = status_colour();
    // Called without settle(): no events are processed before the next two lines, so the answer
    // cannot replace the text yet, however fast the worker is.
    bot->_check_update_async(true);
    EXPECT_EQ(status(), launcher::rtl(checking_text));
    EXPECT_EQ(status_colour(), before);  // its colour is kept
    settle();
    EXPECT_EQ(status(), current_text("1.0.6"));
}

TEST_F(SelfUpdate, DuringAnUpdateAUserCheckWritesItsTextAndTheRefreshDoesNothing) {
    make();
    build_card();
    offer("1.0.8");
    check(false);
    // Set by hand to stand for a running update, with no worker behind it.
    bot->_update_running = true;
    bot->_show_update_status(progress_text(40), launcher::palette().ACCENT);
    check(true);
    // The refresh returns early while an update runs, so nothing replaces the checking text, not
    // even the 40 % that stood there before.
    EXPECT_EQ(status(), launcher::rtl(checking_text));
    EXPECT_EQ(toasts().back(), (toast_seen{"info", new_version_toast("1.0.8")}));
    EXPECT_TRUE(button_placed());  // placed before the update, untouched by the refresh
    bot->_update_running = false;
}

TEST_F(SelfUpdate, TwoQuickClicksStartTwoChecksAndGiveTwoToasts) {
    make();
    build_card();
    offer("1.0.7");
    auto* button = check_button();
    ASSERT_NE(button, nullptr);
    button->command();
    // Pressed again with no events in between, so the first check's answer has not been handled
    // yet; the second must neither be dropped nor merged with it.
    button->command();
    settle();
    EXPECT_EQ(fetches, 2);
    EXPECT_EQ(toasts(), (std::vector<toast_seen>{{"success", QStringLiteral("عندك آخر إصدار")},
                                                 {"success", QStringLiteral("عندك آخر إصدار")}}));
}

TEST_F(SelfUpdate, TheCardHasItsTitleAndTheUpdateButtonLeftOfTheCheckButton) {
    make();
    build_card();
    auto* header = card_host->findChild<QLabel*>(QStringLiteral("ang_card_header"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->text(), launcher::rtl(QStringLiteral("🔄 التحديثات")));
    EXPECT_EQ(header->palette().color(QPalette::WindowText), QColor(QString::fromStdString(launcher::palette().ACCENT)));
    EXPECT_EQ(bot->update_now_button->w, 130);
    EXPECT_EQ(bot->update_now_button->h, 36);
    EXPECT_EQ(bot->update_now_button->bg_color, launcher::palette().ACCENT);
    EXPECT_EQ(bot->update_now_button->hover_color, launcher::palette().ACCENT_HOVER);
    EXPECT_GE(check_button()->width(), 84);

    offer("1.0.8");
    check(false);
    QApplication::processEvents();
    // Geometry is valid only after the layout has run, and placing the button merely marks it as
    // outdated.
    card_host->layout()->activate();
    QApplication::processEvents();
    const QRect update = bot->update_now_button->geometry();
    const QRect again = check_button()->geometry();
    EXPECT_TRUE(bot->update_now_button->isVisible());
    // QRect::right() is left + width - 1, so the added 1 gives the first pixel past the button and
    // the 10 is the gap.
    EXPECT_EQ(update.right() + 1 + 10, again.left());  // directly left of it, 10 px apart
    EXPECT_GT(again.left(), 0);
    // Removed again, and placed again once: the same button.
    auto* made = bot->update_now_button;
    offer("1.0.7");
    check(false);
    // Taking the button out must also hide it; outside the layout it would otherwise stay painted
    // at its old place.
    EXPECT_FALSE(button_placed());
    EXPECT_FALSE(made->isVisible());
    offer("1.0.9");
    check(false);
    EXPECT_EQ(bot->update_now_button, made);
    EXPECT_TRUE(button_placed());
    // A gap left over from the first placement would make this 4.
    EXPECT_EQ(bot->_update_row->count(), 3);  // check, the 10 px, update
}

TEST_F(SelfUpdate, TheSettingsStandInHoldsTheUpdateCard) {
    make();
    EXPECT_FALSE(bot->update_status_var);  // no card before the page
    // The settings page builds its own card, so build_card() is not used here.
    bot->_ensure_page("settings");
    ASSERT_TRUE(bot->update_status_var);
    EXPECT_EQ(status(), current_text());
}

TEST_F(SelfUpdate, ScreenshotsOfTheCardsStates) {
    make();
    build_card();
    const auto shot = [this](const std::string& name) {
        // The status text or the button may just have changed, so the layout is brought up to date
        // before the picture is taken.
        card_host->layout()->activate();
        QApplication::processEvents();
        const QImage image = card_host->grab().toImage();
        // The size in device pixels equals the widget's 700 x 200 only at a scale of 1, so a
        // scaled display is noticed here.
        EXPECT_EQ(image.size(), QSize(700, 200));
        launcher_test::save_shot(image, name);
    };
    shot("update_card_no_version");
    offer("1.0.7");
    check(false);
    shot("update_card_up_to_date");
    offer("1.0.8");
    check(false);
    shot("update_card_offered");
    bot->_update_running = true;
    // The same steps by hand as a running download shows them: the button out of the row and the
    // progress in the accent colour.
    bot->_place_update_now(false);
    bot->_show_update_status(progress_text(42), launcher::palette().ACCENT);
    shot("update_card_progress");
    bot->_update_running = false;
}

// ---- the download and install -------------------------------------------------------------------

TEST_F(SelfUpdate, DecliningTheQuestionChangesNothing) {
    offered_card();
    // Without a signing check the launcher opens the update page and asks nothing, so the question
    // would not be reached.
    desk->set_code_signing(true, "The Maker");
    loopback_http server(ok_reply(zip_with({{"setup.exe", "MZ"}})));
    engine_on = true;
    answer = false;
    run_update(server.url());
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].title, QStringLiteral("تحديث البرنامج"));
    EXPECT_EQ(questions[0].confirm_text, QStringLiteral("تحديث"));
    EXPECT_TRUE(questions[0].message.startsWith(
        QStringLiteral("بينزل الإصدار v1.0.8 من الموقع ويتثبت، وبعدها البرنامج يتقفل ويرجع يفتح لحاله.\n\n"
                       "البوت شغّال الحين وبيتوقف.\n")));
    // Nothing may happen ahead of the user's yes: the engine still runs and the server was not
    // contacted.
    EXPECT_TRUE(engine_on);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(bot->_update_running);
    EXPECT_TRUE(button_placed());
    EXPECT_EQ(status(), offered_text("1.0.8"));
}

TEST_F(SelfUpdate, AnAcceptedUpdateStopsTheEngineFirstThenInstallsAndCloses) {
    offered_card();
    desk->set_code_signing(true, "The Maker");
    // Two traps for the choice of installer: the first name contains setup but is no program, the
    // second lies in a subfolder with its ending in capitals. It is expected directly in the work
    // folder, without Tools.
    const std::string archive = zip_with({{"readme-setup.txt", "read me"}, {"Tools/MySetup.EXE", "MZ installer"}});
    loopback_http server(ok_reply(archive));
    server.on_request([this] { note("archive requested"); });
    engine_on = true;
    bool tray_went_first = false;
    auto tray = std::make_unique<note_tray>();
    // Notes whether the window is still shown when the tray icon is destroyed.
    tray->on_gone = [this, &tray_went_first] { tray_went_first = root->isVisible(); };
    bot->tray_icon = std::move(tray);

    run_update(server.url());
    // The order matters: the engine has to be stopped before the first byte is asked for.
    EXPECT_EQ(noted(), (std::vector<std::string>{"engine stopped", "archive requested"}));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].message.contains(QStringLiteral("البوت شغّال الحين وبيتوقف.\n")));
    EXPECT_TRUE(bot->_update_running);  // until the launcher closes
    EXPECT_FALSE(button_placed());
    // The offered text stayed until the first read; then the progress, then the installing text.
    ASSERT_GE(statuses.size(), 2u);
    // The last character of the wrapped text is cut off, because in a real progress line the
    // number stands at that place.
    EXPECT_TRUE(statuses.front().startsWith(launcher::rtl(QStringLiteral("جاري تنزيل التحديث... ")).chopped(1)));
    EXPECT_EQ(statuses[statuses.size() - 2], progress_text(100));
    EXPECT_EQ(status(), launcher::rtl(installing_text));
    EXPECT_EQ(status_colour(), QColor(QString::fromStdString(launcher::palette().ACCENT)));
    EXPECT_EQ(read(work_dir() / "update.zip"), archive);
    EXPECT_EQ(read(work_dir() / "MySetup.EXE"), "MZ installer");

    const auto checks = desk->events_of(platform::fake::event_kind::verify_signature);
    // One check, made on the unpacked installer itself and with the publisher set in make().
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(fs::path(checks[0].text), work_dir() / "MySetup.EXE");
    EXPECT_EQ(checks[0].arguments, std::vector<std::string>{"The Maker"});
    ASSERT_EQ(starts().size(), 1u);
    EXPECT_EQ(fs::path(starts()[0].text), work_dir() / "MySetup.EXE");
    EXPECT_EQ(starts()[0].arguments, (std::vector<std::string>{"/SILENT", "/SUPPRESSMSGBOXES", "/NORESTART",
                                                               "/CLOSEAPPLICATIONS", "/RELAUNCH"}));
    EXPECT_EQ(fs::path(starts()[0].folder), work_dir());

    // The close is armed as the newest timer, 1.5 seconds after the start, and until it runs the
    // window stays open.
    ASSERT_EQ(update_timers.back().first, 1500);
    EXPECT_TRUE(root->isVisible());
    const auto asked = questions.size();
    auto close = std::move(update_timers.back().second);
    close();
    EXPECT_TRUE(tray_went_first);
    EXPECT_FALSE(bot->tray_icon);
    EXPECT_FALSE(root->isVisible());
    EXPECT_EQ(questions.size(), asked);  // the close prompt was not asked
}

// The worker copies what it reads from the window when it starts: what the window holds
// afterwards (or a window that is gone) cannot reach it.
TEST_F(SelfUpdate, TheWorkerChecksThePublisherItStartedWith) {
    offered_card();
    desk->set_code_signing(true, "The Maker");
    loopback_http server(ok_reply(zip_with({{"MySetup.exe", "MZ installer"}})));
    // The request arrives after the worker has started, so this change comes too late for it and
    // the check below must still name the first publisher.
    server.on_request([this] { bot->update_publisher = "Someone Else"; });
    run_update(server.url());
    const auto checks = desk->events_of(platform::fake::event_kind::verify_signature);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].arguments, std::vector<std::string>{"The Maker"});
    EXPECT_EQ(starts().size(), 1u);
}

TEST_F(SelfUpdate, WithoutALengthTheProgressShowsNoughtOnce) {
    offered_card();
    desk->set_code_signing(true, "The Maker");
    std::string archive = zip_with({{"setup.exe", std::string(700000, 'm')}});
    // The false leaves the length out of the reply, so there is no total to work out a percentage
    // from.
    loopback_http server(ok_reply(archive, false));
    run_update(server.url());
    // One text for the progress and one for the install, however many reads the body takes.
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0], progress_text(0));
    EXPECT_EQ(statuses[1], launcher::rtl(installing_text));
    EXPECT_EQ(starts().size(), 1u);
}

TEST_F(SelfUpdate, FailuresBringTheOfferedCardBackWithTheirToast) {
    struct failure_case {
        std::string name;
        // Runs after the loop's defaults, so a case can override the signer, the publisher or the
        // timeout.
        std::function<void()> arrange;
        http_reply reply;
        QString toast;  // empty: starts with the generic text
    };
    const std::string good = [] {
        // The process id in the name keeps test processes that run at the same time from sharing
        // the file.
        const fs::path file = fs::temp_directory_path() / ("qv_update_good_" + std::to_string(::getpid()) + ".zip");
        launcher_test::make_zip(file, {{"setup.exe", "MZ"}});
        std::string bytes = read(file);
        fs::remove(file);
        return bytes;
    }();
    http_reply short_body = ok_reply("PK short");
    // Promises 5000 bytes, sends 8 and closes, so the transfer ends cleanly but short of its
    // length.
    short_body.head = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 5000";
    http_reply stalled = ok_reply("PK");
    stalled.head = "HTTP/1.1 200 OK\r\nContent-Length: 5000";
    // The connection stays open with nothing more to read, so only the transfer timeout, cut to
    // 300 ms in its case, can end it.
    stalled.stall = true;
    const QString generic = QStringLiteral("فشل تنزيل التحديث: ");
    const QString refused = QStringLiteral("ملف التحديث ما اجتاز فحص التوقيع - ما راح يتثبت");
    // The installer must have setup in its name and be an .exe: in the third case each of the two
    // files meets one condition, and neither is taken.
    const std::vector<failure_case> cases{
        {"short body", {}, short_body, QStringLiteral("التنزيل ما كمل - جرّب مرة ثانية")},
        {"stalled", [this] { bot->update_transfer_timeout_ms = 300; }, stalled, {}},
        {"no installer", {}, ok_reply(zip_with({{"readme-setup.txt", "x"}, {"app.exe", "MZ"}})),
         QStringLiteral("ملف التحديث ما فيه برنامج التثبيت")},
        {"not an archive", {}, ok_reply("no zip here"), {}},
        {"another publisher", [this] { desk->set_code_signing(true, "Someone Else"); }, ok_reply(good),
         refused},
        {"no publisher in the build", [this] { bot->update_publisher.clear(); }, ok_reply(good), refused},
        {"start refused", [this] { desk->set_start_failure("Access is denied."); }, ok_reply(good),
         QStringLiteral("ما قدرت أشغّل التثبيت: Access is denied.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh launcher and desktop. The framework's own SetUp before the loop
        // and TearDown after it make the pairs come out even.
        TearDown();
        SetUp();
        offered_card();
        desk->set_code_signing(true, "The Maker");
        engine_on = true;
        if (c.arrange) c.arrange();
        loopback_http server(c.reply);
        run_update(server.url());
        EXPECT_FALSE(engine_on);  // stopped, and not started again
        const auto got = new_toasts();
        ASSERT_EQ(got.size(), 1u);
        // The detail after the generic text comes from the system or a library, so the test asks
        // only that there is one, then expects the toast's own wording on the card.
        if (c.toast.isEmpty()) {
            EXPECT_TRUE(got[0].text.startsWith(generic)) << got[0].text.toStdString();
            EXPECT_GT(got[0].text.size(), generic.size());
            expect_offered_again_after(got[0].text);
        } else {
            expect_offered_again_after(c.toast);
        }
        // The newest timer is still the first check's, as a close would have been added with 1500.
        EXPECT_EQ(update_timers.back().first, 8000);  // no close armed
        // In the excepted case the start itself was attempted and refused; in the others the
        // failure comes before it.
        if (c.name != "start refused") {
            EXPECT_TRUE(starts().empty());
        }
    }
}

TEST_F(SelfUpdate, AnUnsetDownloadAddressFailsAsADownloadError) {
    offered_card();
    desk->set_code_signing(true, "The Maker");
    run_update("");
    const auto got = new_toasts();
    ASSERT_EQ(got.size(), 1u);
    // A missing address takes the same way as a broken transfer, so the card is offered again and
    // the user can retry.
    EXPECT_TRUE(got[0].text.startsWith(QStringLiteral("فشل تنزيل التحديث: ")));
    expect_offered_again_after(got[0].text);
}

TEST_F(SelfUpdate, WithoutACodeSigningCheckTheUpdatePageOpensInstead) {
    offered_card();
    loopback_http server(ok_reply(zip_with({{"setup.exe", "MZ"}})));
    engine_on = true;
    run_update(server.url());
    // The fake desktop was given no signing check here, so the launcher hands over to the browser
    // and neither asks, downloads nor stops the engine.
    EXPECT_EQ(desk->launched_uris(), std::vector<std::string>{"https://updates.example/torvanekbot"});
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(engine_on);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(bot->_update_running);
    EXPECT_EQ(status(), offered_text("1.0.8"));
    EXPECT_TRUE(button_placed());
}

TEST_F(SelfUpdate, AnUpdateIsNotStartedTwiceNorWithoutANewerVersion) {
    make();
    build_card();
    // With signing available, a call that got through would ask the question, so the empty list at
    // the end shows that the three calls were turned away at once.
    desk->set_code_signing(true, "The Maker");
    bot->start_update();  // nothing known
    offer("1.0.7");
    check(false);
    bot->start_update();  // nothing newer
    offer("1.0.8");
    check(false);
    bot->_update_running = true;
    bot->start_update();  // one runs
    bot->_update_running = false;
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(desk->launched_uris().empty());
    // Read without waiting first: the refused calls must not have started a worker at all.
    EXPECT_EQ(bot->_update_workers(), 0);
}

}  // namespace
