// The compact status card: its lines from the main window's state, the status dot, the mirror
// file, the passive windows' platform calls, the controls' place and the drawn card.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QProcess>
#include <QTextLayout>
#include <QWindow>
#include <QtTest/QTest>
#include <QElapsedTimer>

#include "constants/folder_layout.hpp"
#include "dialogs/compact_overlay.hpp"
#include "platform/backend.hpp"
#include "platform/clock.hpp"
#include "platform/fake.hpp"
#include "platform/window.hpp"
#include "platform/window_show.hpp"
#include "platform/window_style.hpp"
#include "alerts_card_shape.hpp"
#include "render_shots.hpp"
#include "widget_fixture.hpp"
#include "widgets/ark_button.hpp"
#include "window/torvanekbot.hpp"

namespace {

namespace fs = std::filesystem;
using launcher::TorvanekBot;
using launcher::dialogs::CompactOverlay;
using platform::fake::event_kind;

// The text without the direction marks and isolates the display adds.
QString plain(QString text) {
    for (const char16_t mark : {u'\u2066', u'\u2067', u'\u2068', u'\u2069', u'\u200E', u'\u200F', u'\u202B', u'\u202C'}) text.remove(QChar(mark));
    return text;
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class CompactCardTest : public launcher_test::widget_test {
protected:
    void SetUp() override {
        widget_test::SetUp();
        desk = &platform::fake::install();
        folder = fs::temp_directory_path() / ("qv_card_" + std::to_string(std::random_device{}()));
        fs::create_directories(folder / "bot" / "json_files");
        fs::create_directories(folder / "tmp");
        launcher::set_layout(launcher::make_folder_layout(folder, folder / "tmp"));
        root = std::make_unique<QWidget>();
        {
            // The window's own start-up timers (frame, pages, clamp) wait in a set of their own
            // that is dropped: these tests fire only the card's.
            timers.reset();
            launcher::widgets::testing::manual_timers window_timers;
            app = std::make_unique<TorvanekBot>(root.get());
        }
        timers = std::make_unique<launcher::widgets::testing::manual_timers>();
    }
    void TearDown() override {
        app.reset();
        root.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
        widget_test::TearDown();
    }
    fs::path mirror() const { return launcher::layout().CARD_MIRROR_FILE; }
    static platform::HWND handle(QWidget* w) { return static_cast<platform::HWND>(w->winId()); }

    platform::fake::desktop* desk = nullptr;
    fs::path folder;
    std::unique_ptr<QWidget> root;
    std::unique_ptr<TorvanekBot> app;
};

// A window's extended style, read through the layer, when the toolkit is about to show it (the
// show event comes before the native show), and whether the system had it shown already then.
class style_at_show : public QObject {
public:
    explicit style_at_show(QWidget* w) : QObject(w), window_(w) { w->installEventFilter(this); }
    std::optional<platform::LONG> style;
    bool natively_visible = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show) {
            const platform::HWND h =
                platform::GetAncestor(static_cast<platform::HWND>(window_->winId()), platform::GA_ROOT);
            style = platform::GetWindowLongW(h, platform::GWL_EXSTYLE);
            natively_visible = platform::IsWindowVisible(h) != platform::FALSE_;
        }
        return false;
    }

private:
    QWidget* window_;
};

TEST(FormatCountdown, WholeSecondsAsMinutesOrHours) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {3725.7, "1:02:05"}, {125.4, "02:05"}, {0.4, "00:00"}, {0, "00:00"}, {-5, "00:00"}, {59.99, "00:59"},
        {3600, "1:00:00"},   {360000, "100:00:00"}, {std::numeric_limits<double>::quiet_NaN(), "00:00"},
        {-std::numeric_limits<double>::infinity(), "00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(TorvanekBot::_format_countdown(c.seconds), c.text) << c.seconds;
    EXPECT_FALSE(TorvanekBot::_format_countdown(std::numeric_limits<double>::infinity()).isEmpty());
}

TEST_F(CompactCardTest, TheMainWindowStartsWithTheStateTheCardReads) {
    EXPECT_FALSE(app->process);
    EXPECT_EQ(app->error_count, 0);
    EXPECT_EQ(app->last_action, "-");
    EXPECT_FALSE(app->_current_task.has_value());
    EXPECT_FALSE(app->_next_task.has_value());
    EXPECT_TRUE(app->compact_overlay.isNull());
    EXPECT_EQ(app->stat_uptime_var->get(), QString::fromUtf8("\u2014"));
    EXPECT_EQ(app->stat_rounds_var->get(), "0 جولة");
    EXPECT_EQ(app->stat_suicide_var->get(), "0 انتحار");
}

TEST_F(CompactCardTest, LinesFollowTheCurrentAndNextTasks) {
    CompactOverlay card(*app);
    EXPECT_EQ(card.current_var->get(), "-");
    EXPECT_EQ(card.next_var->get(), "-");
    EXPECT_EQ(card.errors_var->get(), "0 أخطاء");
    const double now = platform::time_now();
    const struct {
        std::optional<QString> current;
        QString last_action;
        std::optional<std::pair<QString, double>> next;
        QString current_line, next_line;
    } cases[] = {
        {"تغذية الدودز", "-", std::pair{QString("Pego 2"), now + 3725.7}, "تغذية الدودز", "Pego 2  \u23F1 1:02:05"},
        {std::nullopt, "جمع الكريستال", std::pair{QString("Pego 2"), now + 125.4}, "جمع الكريستال", "Pego 2  \u23F1 02:05"},
        {"", "", std::pair{QString("حصاد"), now + 0.4}, "-", "حصاد  \u23F1 00:00"},
        {"x", "-", std::pair{QString("حصاد"), now}, "x", "حصاد  (بعد الحالية)"},
        {"x", "-", std::pair{QString("حصاد"), now - 5}, "x", "حصاد  (بعد الحالية)"},
        {"x", "-", std::nullopt, "x", "-"},
        {"x", "-", std::pair{QString(), now + 10}, "x", "-"},  // an empty pair is no next task
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next_line.toStdString());
        app->_current_task = c.current;
        app->last_action = c.last_action;
        app->_next_task = c.next;
        card._tick();
        EXPECT_EQ(card.current_var->get(), c.current_line);
        EXPECT_EQ(plain(card.next_var->get()), c.next_line);
    }
    app->error_count = 3;
    card._tick();
    EXPECT_EQ(card.errors_var->get(), "3 أخطاء");
    // The control page's statistics show live.
    app->stat_rounds_var->set("4 جولة");
    QLabel* rounds = nullptr;
    for (auto* l : card.body->findChildren<QLabel*>()) {
        if (l->text() == "4 جولة") rounds = l;
    }
    EXPECT_NE(rounds, nullptr);
}

// Right to left: the title at the body's right edge with the dot 6 px to its left; in each task
// row the title at the right edge and its value 8 px to its left.
TEST_F(CompactCardTest, TheHeaderAndTaskRowsRunFromTheRightWithTheirGaps) {
    CompactOverlay card(*app);
    card.current_var->set("DUDEZRENDER");
    card.next_var->set("pego3");
    card.body->layout()->activate();
    const auto box = [&](const QString& text) {
        for (auto* l : card.body->findChildren<QLabel*>()) {
            if (plain(l->text()) == text) return QRect(l->mapTo(card.body, QPoint(0, 0)), l->size());
        }
        ADD_FAILURE() << "no label " << text.toStdString();
        return QRect();
    };
    const int right_edge = card.body->width();
    const QRect title = box("TORVANEKBOT");
    const QRect dot = box(QStringLiteral("\u25CF"));
    EXPECT_EQ(title.x() + title.width(), right_edge);
    EXPECT_EQ(dot.x() + dot.width() + 6, title.x());
    const struct {
        QString title, value;
    } rows[] = {{QStringLiteral("الحالية"), "DUDEZRENDER"}, {QStringLiteral("التالية"), "pego3"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.title.toStdString());
        const QRect heading = box(r.title);
        const QRect value = box(r.value);
        EXPECT_EQ(heading.x() + heading.width(), right_edge);
        EXPECT_EQ(value.x() + value.width() + 8, heading.x());
        EXPECT_TRUE(value.top() <= heading.bottom() && heading.top() <= value.bottom()) << "one row";
    }
}

TEST_F(CompactCardTest, TheDotIsGreenOnlyWhileTheEngineProcessRuns) {
    CompactOverlay card(*app);
    const auto dot_colour = [&] { return card.dot->palette().color(QPalette::WindowText).name(); };
    const QString success = QColor(QString::fromStdString(p().SUCCESS)).name();
    const QString danger = QColor(QString::fromStdString(p().DANGER)).name();
    EXPECT_EQ(dot_colour(), danger);  // no process

    const auto running = std::make_shared<platform::fake::scripted_child>(77, false);
    app->process = running;
    card._tick();
    EXPECT_EQ(dot_colour(), success);
    running->finish(1);
    card._tick();
    EXPECT_EQ(dot_colour(), danger);  // exited but still recorded
    app->process.reset();
}

TEST_F(CompactCardTest, TheMirrorIsWrittenWholeAndOnlyWhenItsTaskLinesChange) {
    auto card = std::make_unique<CompactOverlay>(*app);
    EXPECT_FALSE(card->isVisible());  // written at the first refresh, while hidden
    EXPECT_EQ(read_bytes(mirror()), "00:00:00\r\ncurrent: -\r\nnext: -\r\n");
    EXPECT_EQ(timers->delays().back(), 1000);

    // A countdown running down does not rewrite it.
    app->_next_task = std::pair{QString("Pego 2"), platform::time_now() + 100};
    app->_current_task = "تغذية";
    desk->advance(5);
    ASSERT_TRUE(timers->fire_next());
    const std::string written = "00:00:05\r\ncurrent: تغذية\r\nnext: Pego 2\r\n";
    EXPECT_EQ(read_bytes(mirror()), written);
    desk->advance(7);
    ASSERT_TRUE(timers->fire_next());
    EXPECT_EQ(read_bytes(mirror()), written);
    EXPECT_EQ(card->next_var->get().contains("01:28"), true);

    // A write that fails is not tried again for the same text; the next change is written.
    fs::remove(mirror());
    fs::create_directory(mirror());
    app->_current_task = "حصاد";
    ASSERT_TRUE(timers->fire_next());
    EXPECT_EQ(card->_mirrored, std::string("current: حصاد\r\nnext: Pego 2\r\n"));
    fs::remove(mirror());
    ASSERT_TRUE(timers->fire_next());
    EXPECT_FALSE(fs::exists(mirror()));
    app->_next_task.reset();
    desk->advance(1);
    ASSERT_TRUE(timers->fire_next());
    EXPECT_EQ(read_bytes(mirror()), "00:00:13\r\ncurrent: حصاد\r\nnext: -\r\n");
    // Nothing but the file: no temporary file is left beside it.
    int beside = 0;
    for (const auto& entry : fs::directory_iterator(mirror().parent_path())) {
        if (entry.path().filename().string().rfind("torvanekbot_card", 0) == 0) ++beside;
    }
    EXPECT_EQ(beside, 1);
}

TEST_F(CompactCardTest, ShowingMakesBothWindowsPassiveAndPutsTheControlsAbove) {
    CompactOverlay card(*app);
    EXPECT_EQ(card.parentWidget(), nullptr);  // not owned by the launcher natively: it gets minimised
    EXPECT_EQ(card.controls->parentWidget(), nullptr);
    desk->clear_events();
    card.show_passive(120, 700);
    ASSERT_TRUE(card.isVisible());
    ASSERT_TRUE(card.controls->isVisible());
    EXPECT_EQ(card.geometry(), QRect(120, 700, CompactOverlay::W, CompactOverlay::H));
    const int ch = card.controls->sizeHint().height();
    EXPECT_EQ(card.controls->pos(), QPoint(126, 700 - ch - 4));
    EXPECT_EQ(card.windowHandle()->transientParent(), nullptr);

    const platform::HWND card_hwnd = handle(&card), controls_hwnd = handle(card.controls);
    const platform::DWORD passive = 0x80 | 0x08000000 | 0x8;
    const auto styles = desk->events_of(event_kind::set_window_long);
    // Each window's style is set before it shows and once more when shown.
    ASSERT_EQ(styles.size(), 4u);
    for (int i : {0, 1}) {
        EXPECT_EQ(styles[i].hwnd, card_hwnd);
        EXPECT_EQ(styles[i].flags, passive | 0x20);  // click-through: the card only
        EXPECT_EQ(styles[2 + i].hwnd, controls_hwnd);
        EXPECT_EQ(styles[2 + i].flags, passive);
    }
    for (const auto& a : desk->events_of(event_kind::display_affinity)) EXPECT_EQ(a.flags, 0x11u);
    EXPECT_EQ(desk->display_affinity(card_hwnd), 0x11u);
    EXPECT_EQ(desk->display_affinity(controls_hwnd), 0x11u);
    const auto placed = desk->events_of(event_kind::set_window_pos);
    ASSERT_EQ(placed.size(), 2u);
    for (const auto& e : placed) {
        EXPECT_EQ(e.insert_after, platform::HWND_TOPMOST);
        EXPECT_EQ(e.flags, 0x53u);
    }
    EXPECT_TRUE(card.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(card.testAttribute(Qt::WA_ShowWithoutActivating));

    // Again elsewhere, even with the controls partly off the top: moved, passive again, bits only added.
    desk->set_ex_style(card_hwnd, static_cast<platform::LONG>(passive | 0x20 | 0x40000));
    card.show_passive(40, 10);
    EXPECT_EQ(card.pos(), QPoint(40, 10));
    EXPECT_EQ(card.controls->pos(), QPoint(46, 10 - ch - 4));
    EXPECT_EQ(desk->ex_style(card_hwnd), static_cast<platform::LONG>(passive | 0x20 | 0x40000));
    EXPECT_EQ(desk->events_of(event_kind::set_window_pos).size(), 4u);

    // Hidden, both; the refresh goes on.
    card.hide();
    EXPECT_FALSE(card.isVisible());
    EXPECT_FALSE(card.controls->isVisible());
    app->_current_task = "بعد الإخفاء";
    ASSERT_TRUE(timers->fire_next());
    EXPECT_EQ(card.current_var->get(), "بعد الإخفاء");
    EXPECT_EQ(timers->pending(), 1u);
}

// The taskbar reads the style when a window first shows: a tool window then has no button.
TEST_F(CompactCardTest, BothWindowsAreToolWindowsBeforeTheyFirstShow) {
    CompactOverlay card(*app);
    auto* card_seen = new style_at_show(&card);
    auto* controls_seen = new style_at_show(card.controls);
    card.show_passive(120, 700);
    for (const auto& [name, seen] : {std::pair{"card", card_seen}, std::pair{"controls", controls_seen}}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(seen->style.has_value());
        EXPECT_EQ(*seen->style & (platform::WS_EX_TOOLWINDOW | platform::WS_EX_APPWINDOW), platform::WS_EX_TOOLWINDOW);
    }
}

TEST_F(CompactCardTest, TheButtonsCallTheMainWindowAndTheCardGoesWithTheRoot) {
    auto* card = new CompactOverlay(*app);
    app->compact_overlay = card;
    const auto engine = std::make_shared<platform::fake::scripted_child>(77, false);
    app->process = engine;
    root->hide();
    card->show_passive(100, 400);
    QTest::mouseClick(card->enlarge_button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(root->isVisible());  // the full window back
    QTest::mouseClick(card->stop_button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(engine->terminations(), 1);
    EXPECT_FALSE(app->process);
    // Left to right: enlarge, then stop, 6 px apart.
    EXPECT_EQ(card->stop_button->x() - (card->enlarge_button->x() + card->enlarge_button->width()), 6);
    EXPECT_EQ(plain(card->hint->text()), "Ctrl+Shift+M  تكبير      Ctrl+Shift+S  إيقاف");
    // Each hint stands under its own button: nearer its middle than the other's. A plain label
    // lays its text out by the text's first strong letter outside isolates.
    QLabel* hint = card->hint;
    QTextLayout layout(hint->text(), hint->font());
    QTextOption option;
    option.setTextDirection(hint->text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(hint->contentsRect().width());
    layout.endLayout();
    const auto drawn_middle = [&](const QString& piece) {
        const auto at = static_cast<int>(hint->text().indexOf(piece));
        return hint->x() + hint->contentsRect().x() +
               (line.cursorToX(at) + line.cursorToX(at + static_cast<int>(piece.size()) - 1)) / 2;
    };
    const auto middle = [](QWidget* w) { return w->x() + w->width() / 2.0; };
    for (const auto& [piece, own, other] :
         {std::tuple{QStringLiteral("Ctrl+Shift+M"), card->enlarge_button, card->stop_button},
          std::tuple{QStringLiteral("تكبير"), card->enlarge_button, card->stop_button},
          std::tuple{QStringLiteral("Ctrl+Shift+S"), card->stop_button, card->enlarge_button},
          std::tuple{QStringLiteral("إيقاف"), card->stop_button, card->enlarge_button}}) {
        const double x = drawn_middle(piece);
        EXPECT_LT(std::abs(x - middle(own)), std::abs(x - middle(other))) << piece.toStdString() << " at " << x;
    }

    QPointer<QWidget> controls = card->controls;
    root.reset();
    EXPECT_TRUE(app->compact_overlay.isNull());
    EXPECT_TRUE(controls.isNull());
    EXPECT_EQ(timers->fire_all(), 0);  // no refresh after the window is gone
}

TEST_F(CompactCardTest, DrawnCardAndControls) {
    app->_current_task = "تغذية الدودز";
    app->_next_task = std::pair{QString("Pego Station 2"), platform::time_now() + 3725.7};
    app->error_count = 3;
    CompactOverlay card(*app);
    card.show_passive(100, 400);
    const QImage image = shot(&card, "compact_card");
    ASSERT_EQ(image.size(), QSize(340, 184));
    EXPECT_EQ(at(image, 0, 0), launcher_test::opaque(p().ARK_HUD_OUTSIDE));
    EXPECT_EQ(at(image, 34, 30), launcher_test::opaque(p().ARK_CARD_FILL));
    EXPECT_FALSE(card.mask().contains(QPoint(0, 0)));  // the key colour is see-through
    EXPECT_TRUE(card.mask().contains(QPoint(170, 92)));
    shot(card.controls, "compact_controls");
    EXPECT_FALSE(card.controls->mask().isEmpty());
}

TEST_F(CompactCardTest, WithoutTheImageLibraryOnlyTheBodyShows) {
    launcher_test::without_image_library off;
    CompactOverlay card(*app);
    EXPECT_FALSE(card._card.has_value());
    EXPECT_EQ(card.mask(), QRegion(34, 30, 272, 116));
    const QImage image = shot(&card, "compact_card_plain");
    EXPECT_EQ(at(image, 0, 0), launcher_test::opaque(p().ARK_HUD_OUTSIDE));
    EXPECT_EQ(at(image, 34, 30), launcher_test::opaque(p().ARK_CARD_FILL));
}

#ifdef _WIN32
// The same on the system's desktop: Qt's Windows platform and the real layer, in a run of its own.
class CompactCardOnWindows : public CompactCardTest {
protected:
    void SetUp() override {
        CompactCardTest::SetUp();
        if (QGuiApplication::platformName() != "windows") GTEST_SKIP() << "needs Qt's Windows platform";
        fake_backend = platform::install(platform::make_default_backend());
    }
    void TearDown() override {
        if (fake_backend) platform::install(fake_backend);
        CompactCardTest::TearDown();
    }
    std::shared_ptr<platform::backend> fake_backend;
};

platform::LONG taskbar_bits(platform::LONG style) {
    return style & (platform::WS_EX_TOOLWINDOW | platform::WS_EX_APPWINDOW);
}

TEST_F(CompactCardOnWindows, NeitherWindowGetsATaskbarButton) {
    CompactOverlay card(*app);
    const struct {
        const char* name;
        QWidget* window;
        style_at_show* seen;
    } windows[] = {{"card", &card, new style_at_show(&card)},
                   {"controls", card.controls, new style_at_show(card.controls)}};
    for (const QPoint at : {QPoint(120, 500), QPoint(60, 400)}) {  // shown, hidden, shown again
        for (const auto& w : windows) w.seen->style.reset();
        card.show_passive(at.x(), at.y());
        for (const auto& w : windows) {
            SCOPED_TRACE(w.name);
            ASSERT_TRUE(w.seen->style.has_value());
            EXPECT_FALSE(w.seen->natively_visible) << "read before the system showed it";
            EXPECT_EQ(taskbar_bits(*w.seen->style), platform::WS_EX_TOOLWINDOW);
            const platform::HWND h =
                platform::GetAncestor(static_cast<platform::HWND>(w.window->winId()), platform::GA_ROOT);
            EXPECT_TRUE(platform::IsWindowVisible(h));
            EXPECT_EQ(taskbar_bits(platform::GetWindowLongW(h, platform::GWL_EXSTYLE)), platform::WS_EX_TOOLWINDOW)
                << "the toolkit kept the style";
        }
        card.hide();
    }
}

// A window without the stay-on-top hint gets it before its native styles: a change of the
// toolkit's flags computes them afresh and would drop the passive ones before the first show.
TEST_F(CompactCardOnWindows, AWindowWithoutTheOnTopHintIsPassiveWhenItFirstShows) {
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(200, 200, 160, 90);
    auto* seen = new style_at_show(&window);
    CompactOverlay::_make_passive(&window, true);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_TRUE(seen->style.has_value());
    EXPECT_EQ(taskbar_bits(*seen->style), platform::WS_EX_TOOLWINDOW);
    const platform::LONG passive = platform::WS_EX_TOOLWINDOW | platform::WS_EX_NOACTIVATE | platform::WS_EX_TRANSPARENT;
    EXPECT_EQ(*seen->style & passive, passive);
    // On top once shown.
    const platform::HWND h = platform::GetAncestor(static_cast<platform::HWND>(window.winId()), platform::GA_ROOT);
    EXPECT_EQ(platform::GetWindowLongW(h, platform::GWL_EXSTYLE) & (passive | platform::WS_EX_TOPMOST),
              passive | platform::WS_EX_TOPMOST);
}

// Alerts that come while the compact card shows, on the control page or another, then the
// card's stop: back on the control page the alerts card shows whole rows and counts the rest,
// with the window minimised and restored by the system.
TEST_F(CompactCardOnWindows, AlertsThatCameInTheCardShowWholeAfterItsStop) {
    const QString long_error = launcher_test::long_alert_line(), traceback = launcher_test::traceback_alert_record();
    // The window's events for a while, with its timers as they come due.
    const auto spin = [&](int ms, const std::function<bool()>& done = {}) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            timers->fire_next();
            if (done && done()) return true;
            QTest::qWait(10);
        }
        return false;
    };
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1360, 870}, {1280, 750}})
    for (const char* page : {"control", "capture"}) {
        const std::string where = std::to_string(w) + "x" + std::to_string(h) + ", the " + std::string(page) + " page";
        app->clear_alerts();
        root->resize(w, h);
        root->show();
        spin(300);
        app->show_page(page);
        spin(300);  // the page slides in
        const auto engine = std::make_shared<platform::fake::scripted_child>(4712, false);
        app->process = engine;
        app->enter_compact_mode();
        ASSERT_TRUE(spin(5000, [&] { return root->isMinimized(); })) << where << ": minimised";
        app->append_log(long_error);
        spin(400);
        app->append_log(QStringLiteral("12:00:02 - WARNING - feed - berries low\n"));
        spin(400);
        app->_take_engine_record(traceback);
        spin(400);
        app->stop_bot_from_overlay();
        engine->finish(0);
        ASSERT_TRUE(spin(5000, [&] { return !root->isMinimized() && root->isVisible(); })) << where << ": restored";
        app->show_page("control");
        // Settled: the card as it will stay.
        QWidget* card = app->alerts_body->parentWidget()->parentWidget();
        QRect at;
        int still = 0;
        spin(5000, [&] {
            const QRect now(card->mapToGlobal(QPoint(0, 0)), card->size());
            still = now == at ? still + 1 : 0;
            at = now;
            return still >= 10;
        });
        EXPECT_EQ(launcher_test::alerts_card_fault(*app), "") << where;
        // And the screen shows the card as it is now, not as it was while away.
        EXPECT_LT(launcher_test::alerts_card_stale_share(*app), 0.02) << where;
        launcher_test::save_shot(root->grab().toImage(), "control_alerts_after_compact_stop_windows_" +
                                                              std::to_string(w) + "x" + std::to_string(h) + "_" + page);
    }
}
#endif

}  // namespace
