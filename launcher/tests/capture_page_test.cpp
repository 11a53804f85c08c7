// The capture page: the window's size on each showing, the targets, the capture flow's checks
// and screenshot, the grab with the launcher's windows out of the picture, the list with its
// deletes, broken capture files, and its screenshot.
#include <optional>
#include <set>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QLabel>
#include <QtTest/QTest>

#include "dialogs/compact_overlay.hpp"
#include "dialogs/template_capture.hpp"
#include "pages/capture_files.hpp"
#include "pages/capture_shot.hpp"
#include "pages_fixture.hpp"
#include "platform/hotkeys.hpp"
#include "platform/screen.hpp"
#include "utilities/text_direction.hpp"
#include "widgets/card_frame.hpp"
#include "widgets/ghost_button.hpp"
#include "widgets/rounded_button.hpp"

namespace {

namespace fs = std::filesystem;

const QString NO_WINDOW = QStringLiteral("ما لقيت نافذة اللعبة \"Ark: Survival Ascended\" - تأكد إنها مفتوحة");

class CapturePage : public launcher_test::main_window {
protected:
    void SetUp() override {
        main_window::SetUp();
        // The screen's colours are coded by position: blue from x, green from y, both wrapped to
        // fit a byte, and red fixed at 200. A grab from the wrong place or with its channels
        // swapped then differs from the colour a test computes.
        platform::image frame(1920, 1080);
        for (int y = 0; y < 1080; ++y)
            for (int x = 0; x < 1920; ++x) {
                auto* px = frame.pixel(x, y);
                px[0] = static_cast<std::uint8_t>(x % 251);  // blue
                px[1] = static_cast<std::uint8_t>(y % 241);  // green
                px[2] = 200;                                 // red
                px[3] = 255;
            }
        desk->set_screen(frame);
    }
    // Builds the capture page without switching to it; tests that need it shown do that
    // themselves.
    launcher::TorvanekBot& page() {
        auto& b = make();
        b._ensure_page("capture");
        return b;
    }
    // The rect is left, top, right, bottom in screen pixels, so {100, 50, 1700, 950} is a 1600x900
    // window. The returned handle lets a test resize or close it later.
    platform::HWND game(platform::RECT rect) {
        platform::fake::window_spec spec;
        spec.title = "ARK: Survival Ascended";
        spec.rect = rect;
        return desk->add_window(spec);
    }
    // The texts come back as displayed, so tests compare them with launcher::name_run of a name
    // and not with the bare name.
    std::vector<QString> rows() const {
        std::vector<QString> out;
        for (auto* name : bot->capture_list_body->findChildren<QLabel*>(QStringLiteral("capture_name"))) out.push_back(name->text());
        return out;
    }
    std::vector<QString> list_texts() const { return label_texts(bot->capture_list_body); }
    // A capture with the name typed, saved with this box; false when no dialog opened.
    bool capture(const QString& typed, std::array<double, 4> box) {
        bot->capture_name_var->set(typed);
        bot->_start_capture();
        if (bot->capture_dialog.isNull()) return false;
        // The box is set directly in place of a drag, as left, top, right, bottom in screenshot
        // pixels. _save throws when the capture file cannot be read, so this helper suits saves
        // that are expected to succeed.
        bot->capture_dialog->selection = box;
        bot->capture_dialog->_save();
        return true;
    }
    void start_engine(launcher::TorvanekBot& b) {
        fs::create_directories(paths().ENGINE_EXE.parent_path());
        write(paths().ENGINE_EXE, "#!/bin/sh\n");
        desk->set_spawn_script({{}, std::nullopt});
        b.start_bot();
        // A failed ASSERT leaves just this helper, not the test that called it, so the caller
        // would run on without an engine.
        ASSERT_TRUE(b.engine_running());
    }
    // Runs the command of each ghost button in the page body without picking one out, so another
    // such button added there would be triggered too.
    void press_refresh() {
        for (auto* ghost : bot->capture_body->findChildren<launcher::widgets::GhostButton*>()) ghost->command();
    }
};

TEST_F(CapturePage, TheSizeShowsAfterARefreshWithTheMultiplicationSign) {
    auto& b = page();
    b.show_page("capture");
    EXPECT_EQ(b.capture_res_var->get(), QStringLiteral("ما لقيت نافذة اللعبة - شغّلها أول"));
    EXPECT_EQ(list_texts(), std::vector<QString>{QStringLiteral("شغّل اللعبة عشان تشوف القوالب الملتقطة لدقتها")});
    game({0, 0, 2560, 1440});  // started while the page stays shown
    press_refresh();
    EXPECT_EQ(b.capture_res_var->get(), QStringLiteral("2560×1440"));
    EXPECT_EQ(list_texts(), std::vector<QString>{QStringLiteral("ما فيه قوالب ملتقطة بعد لهذي الدقة بهذا النظام")});
}

// The page is built at the launcher's start, before the game runs: each showing measures the
// window again, whether by Ctrl+Shift+T, the page's button or the launcher coming back.
TEST_F(CapturePage, EachShowingMeasuresTheGameWindowAgain) {
    // The stored entry belongs to 1600x900, so the list also tells which size was measured last: a
    // row at that size, the empty message at 1280x720.
    write(paths().CUSTOM_ROI_FILE, R"({"1600x900": {"inventory": {}}})");
    auto& b = page();
    ASSERT_EQ(b.capture_res_var->get(), QStringLiteral("ما لقيت نافذة اللعبة - شغّلها أول"));
    const QString none_yet = QStringLiteral("ما فيه قوالب ملتقطة بعد لهذي الدقة بهذا النظام");
    const auto hwnd = game({0, 0, 1600, 900});
    QTest::keyClick(root.get(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(b.current_page, "capture");
    EXPECT_EQ(b.capture_res_var->get(), QStringLiteral("1600×900"));
    EXPECT_EQ(rows(), std::vector<QString>{launcher::name_run(QStringLiteral("inventory"))});
    // Resized while another page was shown.
    b.show_page("control");
    desk->set_window_rect(hwnd, {0, 0, 1280, 720});
    b.show_page("capture");
    EXPECT_EQ(b.capture_res_var->get(), QStringLiteral("1280×720"));
    EXPECT_EQ(list_texts(), std::vector<QString>{none_yet});
    // Resized while the launcher was away (in the tray, minimised).
    root->hide();
    // The capture page stays the current one throughout, so here it is the window coming back that
    // has to trigger the measuring, not a change of page.
    desk->set_window_rect(hwnd, {0, 0, 1600, 900});
    root->show();
    EXPECT_EQ(b.capture_res_var->get(), QStringLiteral("1600×900"));
    EXPECT_EQ(rows(), std::vector<QString>{launcher::name_run(QStringLiteral("inventory"))});
    // Closed meanwhile.
    b.show_page("control");
    desk->close_window(hwnd);
    b.show_page("capture");
    EXPECT_EQ(b.capture_res_var->get(), QStringLiteral("ما لقيت نافذة اللعبة - شغّلها أول"));
}

TEST_F(CapturePage, TargetChangesResetTheSuggestionsAndTheName) {
    auto& b = page();
    EXPECT_EQ(b.capture_target_var->get(), QStringLiteral("main"));
    EXPECT_EQ(b.capture_name_var->get(), QStringLiteral("starving"));
    EXPECT_FALSE(b.capture_target_combo->isEditable());
    EXPECT_TRUE(b.capture_name_combo->isEditable());
    struct change {
        int index;
        const char* key;
        const char* first;
        int count;
    };
    // The indexes are positions in the target list: 0 main, 1 joinsim, 2 clickpoints. The page
    // starts on main, so with main last each step is a real change.
    for (const auto& c : {change{2, "clickpoints", "transfer_all_from_x", 44}, change{1, "joinsim", "escape", 22},
                          change{0, "main", "starving", 41}}) {
        b.capture_name_combo->setEditText(QStringLiteral("typed by hand"));
        EXPECT_EQ(b.capture_name_var->get(), QStringLiteral("typed by hand"));
        b.capture_target_combo->setCurrentIndex(c.index);
        // In Qt setCurrentIndex does not emit activated, which is kept for a choice made by the
        // user, so the signal is sent by hand.
        Q_EMIT b.capture_target_combo->activated(c.index);
        EXPECT_EQ(b.capture_target_var->get(), QString::fromUtf8(c.key));
        EXPECT_EQ(b.capture_name_var->get(), QString::fromUtf8(c.first));
        EXPECT_EQ(b.capture_name_combo->currentText(), QString::fromUtf8(c.first));
        EXPECT_EQ(b.capture_name_combo->count(), c.count);
    }
}

// Each step clears one obstacle and leaves the next in place, which shows the order: the game
// window, an empty name, a forbidden name, then the screenshot itself.
TEST_F(CapturePage, TheChecksInOrder) {
    auto& b = page();
    // Two things are wrong at once here, no game window and a blank name, and the toast names the
    // window.
    b.capture_name_var->set(QStringLiteral("   "));
    b._start_capture();
    EXPECT_EQ(last_toast(), NO_WINDOW);
    game({0, 0, 1600, 900});
    b._start_capture();
    EXPECT_EQ(last_toast(), QStringLiteral("لازم تكتب اسم للقالب"));
    b.capture_name_var->set(QStringLiteral("a/b"));
    b._start_capture();
    EXPECT_EQ(last_toast(), QStringLiteral("اسم القالب ما يصلح - لا تستخدم فيه / أو \\ أو : أو .."));
    desk->set_capture_fails(true);
    b.capture_name_var->set(QStringLiteral("inventory"));
    b._start_capture();
    EXPECT_TRUE(last_toast().startsWith(QStringLiteral("فشل التقاط الشاشة: "))) << last_toast().toStdString();
    EXPECT_EQ(last_toast_colour(), launcher::palette().DANGER);
    EXPECT_TRUE(b.capture_dialog.isNull());
    // Click-point names are keys only.
    desk->set_capture_fails(false);
    // The handler takes the label shown in the list, not a key such as "clickpoints".
    b._on_capture_target_change(QStringLiteral("نقاط الضغط (الأزرار)"));
    b.capture_name_var->set(QStringLiteral("a/b_x"));
    b._start_capture();
    EXPECT_FALSE(b.capture_dialog.isNull());
}

TEST_F(CapturePage, ATrimmedNameStoredUnderTheScreenshotsSizeAfterAResize) {
    auto& b = page();
    const auto hwnd = game({100, 50, 1700, 950});
    b.capture_name_var->set(QStringLiteral("  inventory "));
    b._start_capture();
    ASSERT_FALSE(b.capture_dialog.isNull());
    EXPECT_EQ(b.capture_dialog->orig_image.size(), QSize(1600, 900));
    // Measured and grabbed in physical pixels, the scope closed again.
    EXPECT_GT(desk->physical_pixel_scopes(), 0);
    // A depth of zero means that each scope opened was also closed; one left open would show as a
    // positive depth.
    EXPECT_EQ(desk->physical_pixels_depth(), 0);
    // The screenshot's pixels are the screen's inside the window, red kept red.
    const QColor at = b.capture_dialog->orig_image.pixelColor(10, 20);
    // With the window's corner at (100, 50), image pixel (10, 20) lies at (110, 70) on the screen,
    // so green is 70 and blue is 110.
    EXPECT_EQ(at, QColor(200, (20 + 50) % 241, (10 + 100) % 251));
    // The game changes size between the screenshot and the save. The box is measured on the
    // screenshot, so its fractions are right only against 1600x900, and the entry and the image
    // both have to go under that size.
    desk->set_window_rect(hwnd, {0, 0, 1280, 720});
    b.capture_dialog->selection = std::array<double, 4>{400, 300, 600, 400};
    b.capture_dialog->_save();
    const auto data = common::json::parse(read(paths().CUSTOM_ROI_FILE));
    EXPECT_TRUE(data["1600x900"].contains("inventory"));
    EXPECT_TRUE(fs::exists(paths().DUDEZ_DIR / "assets" / "icons1600x900" / "inventory.png"));
    EXPECT_EQ(last_toast(), QStringLiteral("تم حفظ قالب \"inventory\" بدقة 1600x900"));
    EXPECT_EQ(b.capture_res_var->get(), QStringLiteral("1280×720"));  // the save refreshed the page
}

TEST_F(CapturePage, PastThePrimaryMonitorIsBlack) {
    auto& b = page();
    game({1600, 980, 2200, 1180});  // 320 x 100 on the monitor, the rest beyond it
    b.capture_name_var->set(QStringLiteral("inventory"));
    b._start_capture();
    ASSERT_FALSE(b.capture_dialog.isNull());
    const QImage& shot = b.capture_dialog->orig_image;
    EXPECT_EQ(shot.size(), QSize(600, 200));
    // Image pixel (319, 99) is screen pixel (1919, 1079), the monitor's last one: green is 1079 %
    // 241 = 115 and blue 1919 % 251 = 162. The next two checks step one column right and one row
    // down, where the picture has to turn black.
    EXPECT_EQ(shot.pixelColor(319, 99), QColor(200, 1079 % 241, 1919 % 251));
    EXPECT_EQ(shot.pixelColor(320, 99), QColor(0, 0, 0));
    EXPECT_EQ(shot.pixelColor(10, 100), QColor(0, 0, 0));
}

TEST_F(CapturePage, CancellingWritesNothing) {
    auto& b = page();
    game({0, 0, 1600, 900});
    b.capture_name_var->set(QStringLiteral("inventory"));
    b._start_capture();
    ASSERT_FALSE(b.capture_dialog.isNull());
    // Counted with the dialog already open, so the comparison at the end covers just what closing
    // it does.
    const auto shown = toasts().size();
    b.capture_dialog->close();
    QApplication::processEvents();
    EXPECT_FALSE(fs::exists(paths().CUSTOM_ROI_FILE));
    EXPECT_FALSE(fs::exists(paths().DUDEZ_DIR / "assets" / "icons1600x900"));
    EXPECT_EQ(toasts().size(), shown);
}

// ---- the grab ------------------------------------------------------------------------------

// The launcher's top-level windows that are showing.
std::set<QWidget*> showing_windows() {
    std::set<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) out.insert(w);
    return out;
}

// A screen of one colour, told apart by its red value. The frame is shared so that a screen source
// can hand out the same one at each read.
std::shared_ptr<const platform::image> plain_screen(std::uint8_t red) {
    auto frame = std::make_shared<platform::image>(1920, 1080);
    for (int y = 0; y < frame->height; ++y)
        for (int x = 0; x < frame->width; ++x) {
            auto* px = frame->pixel(x, y);
            px[0] = px[1] = 0;
            px[2] = red;
            px[3] = 255;
        }
    return frame;
}

// Only what was showing goes for the grab and comes back: a toast that is gone, the compact
// card outside its mode and a dialog kept hidden stay hidden, also when the grab throws.
TEST_F(CapturePage, TheGrabHidesAndShowsAgainOnlyTheWindowsThatWereShowing) {
    auto& b = page();
    start_engine(b);
    // Going into compact mode and out again leaves an overlay that exists but is hidden, which is
    // the state the grab must not disturb.
    b.enter_compact_mode();
    b.exit_compact_mode(true);
    ASSERT_TRUE(b.compact_overlay);
    b.show_toast(QStringLiteral("ظاهر"), "info");
    // A QPointer turns null if the toast is deleted, so the ASSERT below would fail cleanly where
    // a raw pointer would dangle.
    const QPointer<QWidget> shown_toast = b._toasts.back();
    b.show_toast(QStringLiteral("راح"), "info");
    auto* gone = qobject_cast<launcher::dialogs::Toast*>(b._toasts.back().data());
    ASSERT_NE(gone, nullptr);
    gone->_close();  // hidden, its deletion still to come
    // A dialog with a parent is still a top-level window, so a restore that simply showed all
    // top-level windows would open it.
    QDialog kept(root.get());
    kept.show();
    kept.hide();
    const auto before = showing_windows();
    ASSERT_TRUE(before.count(root.get()) && before.count(shown_toast.data()));
    for (const bool throws : {false, true}) {
        // The optional tells a grab that did not run from one that ran with no window showing; an
        // empty set alone would look the same for both.
        std::optional<std::set<QWidget*>> during;
        const auto grab = [&] {
            // Recorded before the throw, so the pass that fails is checked like the one that
            // succeeds.
            during = showing_windows();
            if (throws) throw platform::capture_error("the grab failed");
            return QImage(4, 4, QImage::Format_RGB888);
        };
        if (throws) {
            EXPECT_THROW(launcher::grab_without_own_windows(grab), platform::capture_error);
        } else {
            EXPECT_EQ(launcher::grab_without_own_windows(grab).size(), QSize(4, 4));
        }
        ASSERT_TRUE(during) << throws;
        EXPECT_TRUE(during->empty()) << throws;
        // This has to hold after the exception too, so the windows must be restored while it
        // passes through. The second pass also starts from whatever the first one restored.
        EXPECT_EQ(showing_windows(), before) << throws;
        EXPECT_FALSE(gone->isVisible()) << throws;
        EXPECT_FALSE(b.compact_overlay->isVisible()) << throws;
        EXPECT_FALSE(kept.isVisible()) << throws;
    }
}

// The screen shows the launcher's picture until a while after its windows went: the grab is
// taken with them hidden, once the desktop has redrawn what they covered.
TEST_F(CapturePage, TheGrabWaitsForTheDesktopToRedrawWhatTheWindowsCovered) {
    auto& b = page();
    b.show_page("capture");
    game({0, 0, 1600, 900});
    const auto launcher_picture = plain_screen(10), game_picture = plain_screen(200);
    // Time here is the fake desktop's clock. The game's picture appears once 0.3 has passed on it
    // and the launcher's window is hidden; until both hold, a read still returns the launcher's
    // picture.
    const double redrawn_at = desk->now() + 0.3;
    desk->set_screen_source([this, launcher_picture, game_picture, redrawn_at](const platform::fake::desktop& d) {
        return root->isVisible() || d.now() < redrawn_at ? launcher_picture : game_picture;
    });
    b.capture_name_var->set(QStringLiteral("inventory"));
    b._start_capture();
    ASSERT_FALSE(b.capture_dialog.isNull());
    // Red 200 is the game's picture; a grab taken too early would give 10.
    EXPECT_EQ(b.capture_dialog->orig_image.pixelColor(800, 450), QColor(200, 0, 0));
    EXPECT_TRUE(root->isVisible());
    // The source reads root, so it is removed before the window is torn down.
    desk->set_screen_source({});
}

// What falls due while the windows are hidden for the grab waits until they are back: a
// Ctrl+Shift+M (its card would stand in the picture, then be undone as the launcher came
// back), a Ctrl+Shift+S, a toast.
TEST_F(CapturePage, NothingOfTheLauncherRunsWhileTheGrabsWindowsAreHidden) {
    constexpr platform::UINT mods = platform::MOD_CONTROL | platform::MOD_SHIFT;
    const QString arrived = QStringLiteral("وصل");
    // happen makes something due before the capture starts, and done tells whether its effect has
    // arrived, which may be only after the grab.
    struct meanwhile {
        const char* what;
        std::function<void(launcher::TorvanekBot&)> happen;
        std::function<bool(launcher::TorvanekBot&)> done;
    };
    const std::vector<meanwhile> cases{
        {"Ctrl+Shift+M", [this](launcher::TorvanekBot&) { desk->press_hotkey(mods, 0x4D); },
         [](launcher::TorvanekBot& b) { return b._compact && b.compact_overlay && b.compact_overlay->isVisible(); }},
        {"Ctrl+Shift+S", [this](launcher::TorvanekBot&) { desk->press_hotkey(mods, 0x53); },
         [](launcher::TorvanekBot& b) { return !b.engine_running(); }},
        {"a toast",
         [&arrived](launcher::TorvanekBot& b) {
             // Queued, so the toast is not shown by this call but when the event loop next runs,
             // which could be in the middle of the capture.
             QMetaObject::invokeMethod(b.root, [&b, &arrived] { b.show_toast(arrived, "info"); }, Qt::QueuedConnection);
         },
         [this, &arrived](launcher::TorvanekBot&) { return last_toast() == arrived; }},
    };
    game({0, 0, 1600, 900});
    const auto picture = plain_screen(200);
    for (const auto& c : cases) {
        // A launcher is built for each case, so compact mode or a stopped engine left by one does
        // not carry over to the next.
        auto& b = page();
        b.show_page("capture");
        b._hotkey_timer->stop();  // the poll is made due below, just before the capture
        // The press comes after both hotkeys are registered and the listener is waiting for them;
        // made earlier, it could find no one to receive it.
        ASSERT_TRUE(launcher_test::spin_until([&] { return desk->hotkeys().size() == 2 && desk->listeners_waiting() == 1; }))
            << c.what;
        // The running engine gives Ctrl+Shift+S something to stop, and its process is what the
        // screen source looks at below.
        start_engine(b);
        c.happen(b);
        // A press is queued for the poll once the listener waits again with nothing left to take.
        ASSERT_TRUE(launcher_test::spin_until([&] { return desk->messages_pending() == 0 && desk->listeners_waiting() == 1; }));
        // An interval of 0 makes the poll due as soon as events are processed. If the capture let
        // timers run while its windows are hidden, the key press would be handled right there.
        b._hotkey_timer->start(0);
        std::optional<std::set<QWidget*>> showing;
        bool running = false;
        // Runs at the moment the screen is read, so it sees exactly which windows stand in the
        // picture and whether the engine's process is still there.
        desk->set_screen_source([&](const platform::fake::desktop&) {
            showing = showing_windows();
            running = b.process != nullptr;
            return picture;
        });
        b.capture_name_var->set(QStringLiteral("inventory"));
        b._start_capture();
        // The source holds this pass's locals by reference, so it has to go before they do.
        desk->set_screen_source({});
        ASSERT_FALSE(b.capture_dialog.isNull()) << c.what;
        ASSERT_TRUE(showing) << c.what;
        EXPECT_TRUE(showing->empty()) << c.what;
        EXPECT_TRUE(running) << c.what;
        // The other half of the rule: what was held back is not dropped but still takes effect
        // after the grab.
        EXPECT_TRUE(launcher_test::spin_until([&] { return c.done(b); })) << c.what << ": once the windows are back";
        b.capture_dialog->close();
        bot.reset();  // its listener lets go of the keys before the next window takes them
        root.reset();
    }
}

TEST_F(CapturePage, RowsByCodePointAndTheDeleteSignUsesItsOwnKey) {
    write(paths().CUSTOM_ROI_FILE, R"({"1600x900": {"beds_title": {}, "bed_icon": {}, "Zed": {}},
                                       "1280x720": {"other": {}}})");
    const auto hwnd = game({0, 0, 1600, 900});
    auto& b = page();
    // By code point "Zed" comes first, as Z (0x5A) is below b (0x62), and "bed_icon" precedes
    // "beds_title", as _ (0x5F) is below s (0x73). The file lists them in another order.
    EXPECT_EQ(rows(), (std::vector<QString>{launcher::name_run(QStringLiteral("Zed")), launcher::name_run(QStringLiteral("bed_icon")),
                                             launcher::name_run(QStringLiteral("beds_title"))}));
    b.capture_body->findChild<QWidget*>();  // rows exist; refresh twice shows each once
    b._refresh_capture_ui();
    b._refresh_capture_ui();
    EXPECT_EQ(rows().size(), 3u);
    // Other targets don't show these.
    b._on_capture_target_change(QStringLiteral("إعادة الانضمام (join_sim)"));
    EXPECT_TRUE(rows().empty());
    b._on_capture_target_change(QStringLiteral("البوت الرئيسي"));
    // The window is resized after the rows were built: the row deletes from its own size.
    desk->set_window_rect(hwnd, {0, 0, 1280, 720});
    const auto signs = b.capture_list_body->findChildren<QLabel*>(QStringLiteral("capture_delete"));
    ASSERT_EQ(signs.size(), 3u);
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The signs come in row order, so index 1 belongs to bed_icon. A press alone is enough to
    // delete; no release is sent.
    QApplication::sendEvent(signs[1], &click);
    QApplication::processEvents();
    const auto data = common::json::parse(read(paths().CUSTOM_ROI_FILE));
    // The window now measures 1280x720, so a delete that used the current size would have left
    // this entry in place.
    EXPECT_FALSE(data["1600x900"].contains("bed_icon"));
    EXPECT_TRUE(data["1600x900"].contains("beds_title"));
    // The delete also refreshes the list, which now follows the window's new size and shows that
    // size's one entry.
    EXPECT_EQ(rows(), std::vector<QString>{launcher::name_run(QStringLiteral("other"))});
    // Hovering turns a sign DANGER and back.
    auto* sign = b.capture_list_body->findChildren<QLabel*>(QStringLiteral("capture_delete")).front();
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(sign, &enter);
    EXPECT_TRUE(sign->styleSheet().contains(QString::fromStdString(launcher::palette().DANGER)));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(sign, &leave);
    EXPECT_TRUE(sign->styleSheet().contains(QString::fromStdString(launcher::palette().TEXT_MUTED)));
}

TEST_F(CapturePage, ABrokenCaptureFileShowsOneLineTheSaveKeepsItsDialogAndEveryPageBuilds) {
    write(paths().CUSTOM_ROI_FILE, R"({"1600x900": )");
    game({0, 0, 1600, 900});
    auto& b = make();
    // The page reads the capture file while it is built, so an exception let out there would stop
    // the launcher's other pages from being built as well.
    EXPECT_NO_THROW(b._ensure_all_pages());
    const auto texts = list_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("ما قدرت أقرأ الملف: "))) << texts[0].toStdString();
    // The size comes from the window and not from the file, so it shows even when the list cannot.
    EXPECT_EQ(b.capture_res_var->get(), QStringLiteral("1600×900"));
    b.capture_name_var->set(QStringLiteral("inventory"));
    b._start_capture();
    ASSERT_FALSE(b.capture_dialog.isNull());
    b.capture_dialog->selection = std::array<double, 4>{0, 0, 10, 10};
    EXPECT_THROW(b.capture_dialog->_save(), std::runtime_error);  // what keeps the dialog open
    EXPECT_TRUE(last_toast().startsWith(QStringLiteral("ما قدرت أقرأ الملف: ")));
    EXPECT_TRUE(b.capture_dialog->isVisible());
    // The broken text is kept to the byte, so what can still be rescued from it by hand is not
    // overwritten.
    EXPECT_EQ(read(paths().CUSTOM_ROI_FILE), R"({"1600x900": )");
    EXPECT_FALSE(fs::exists(paths().DUDEZ_DIR / "assets" / "icons1600x900" / "inventory.png"));
}

const QString NO_IMAGES_SHIP = QStringLiteral(
    "ما فيه صور قوالب تجي مع البوت - لازم تلتقطها بنفسك بهذي الصفحة على نفس دقة اللعبة عندك: على 1920×1080 و2560×1440 "
    "الصور بس (مكانها جاهز بالبوت)، وعلى أي دقة ثانية الصور ومكانها.");
const QString BUILT_IN_SIZES = QStringLiteral(
    "البوت مدعوم افتراضياً بس على دقتين (1080p و1440p). لو دقة شاشتك مختلفة، هذي الصفحة تخليك تلتقط صور القوالب "
    "ومكانها بنفسك عشان يشتغل البوت صح عندك.");

// The line turns on the two built-in sizes alone: if either lacks images the first text shows,
// whatever a custom size such as 1600x900 holds.
TEST_F(CapturePage, TheFirstExplanationSaysNoImagesShipWhileABuiltInSizeHasNone) {
    using enum icons;
    struct explanation_case {
        const char* name;
        icons at_1080, at_1440, at_1600;
        // Refers to one of the constants above, which outlive the table. A string built in place
        // in a row would be gone by the time the loop reads it.
        const QString& first;
    };
    const std::vector<explanation_case> cases{
        {"every folder missing", missing, missing, missing, NO_IMAGES_SHIP},
        {"an empty 1080p folder", empty, png, png, NO_IMAGES_SHIP},
        {"other files at 1080p", other_files, png, png, NO_IMAGES_SHIP},
        {"1440p missing", png, missing, png, NO_IMAGES_SHIP},
        {"only a custom size's images", missing, missing, png, NO_IMAGES_SHIP},
        {"images at both built-in sizes", png, png, missing, BUILT_IN_SIZES},
    };
    const auto first_line = [this] {
        // The label's text carries direction marks that the expected constants do not have, so
        // they are removed before comparing. The section from 0 to 0 is the text before the first
        // line break.
        return launcher::without_direction_marks(bot->capture_explanation->text()).section(QChar('\n'), 0, 0);
    };
    for (const auto& c : cases) {
        lay_icons("1920x1080", c.at_1080);
        lay_icons("2560x1440", c.at_1440);
        lay_icons("1600x900", c.at_1600);
        // Comes after the folders are laid out, since building the page is what reads them.
        page();
        EXPECT_EQ(first_line(), c.first) << c.name;
        EXPECT_EQ(bot->capture_explanation->text().count(QChar('\n')), 3) << c.name << ": four lines";
    }
    // The sizes read left to right.
    lay_icons("1920x1080", missing);
    auto& b = page();
    // Here the text keeps its direction marks, because they influence the order in which the
    // digits are drawn.
    for (const char* size : {"1920×1080", "2560×1440"})
        EXPECT_TRUE(launcher_test::reads_left_to_right(b.capture_explanation->text().section(QChar('\n'), 0, 0),
                                                       QString::fromUtf8(size), b.capture_explanation->font()))
            << size;
    // A refresh, a save and a delete read the folders again.
    lay_icons("1920x1080", png);
    press_refresh();
    EXPECT_EQ(first_line(), BUILT_IN_SIZES);
    // The folder is emptied without a refresh, and the save below then puts starving.png into it.
    // 1440p still has its images from the last case, so both built-in sizes have some when the
    // page reads the folders again.
    lay_icons("1920x1080", empty);
    game({0, 0, 1920, 1080});
    ASSERT_TRUE(capture(QStringLiteral("starving"), {10, 10, 60, 40}));
    EXPECT_EQ(first_line(), BUILT_IN_SIZES);
    // Takes away the one image at 1080p, which is enough to bring the first text back.
    b._delete_captured_template("1920x1080", "starving");
    EXPECT_EQ(first_line(), NO_IMAGES_SHIP);
}

TEST_F(CapturePage, TheFirstExplanationScreenshots) {
    // The direction belongs to the whole application, so it is set back at the end; otherwise
    // tests that follow in the same process would inherit it.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    game({0, 0, 1920, 1080});
    for (const bool images : {false, true}) {
        for (const char* key : {"1920x1080", "2560x1440"}) lay_icons(key, images ? icons::png : icons::missing);
        for (const QSize size : {QSize(1360, 870), QSize(1280, 750)}) {
            auto& b = make();
            root->resize(size);
            settle();
            b.show_page("capture");
            settle();
            QApplication::processEvents();
            auto* label = b.capture_explanation;
            // The label has to be at least as tall as its wrapped text needs at this width, or the
            // last lines would be cut off.
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            const std::string name = "main_window_" + std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                                     (images ? "_capture_images" : "_capture_no_images");
            launcher_test::save_shot(root->grab().toImage(), name);
            // Direct children only, so that a card nested inside another cannot be taken for the
            // first one.
            auto* card = b.capture_body->findChildren<launcher::widgets::Card*>(Qt::FindDirectChildrenOnly).front();
            launcher_test::save_shot(card->grab().toImage().scaled(card->size() * 2), name + "_card1_x2");
            const QImage text = label->grab().toImage();
            // Half the width is scaled to three halves and a third of the height to the full
            // height, so both sides grow threefold. A label of 900x120 gives a cut of 450x40 and a
            // picture of 1350x120.
            launcher_test::save_shot(text.copy(0, 0, text.width() / 2, text.height() / 3).scaled(text.width() * 3 / 2, text.height()),
                                     name + "_first_line_left_x3");
        }
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(CapturePage, Screenshots) {
    QApplication::setLayoutDirection(Qt::RightToLeft);
    const auto shoot = [&](const std::string& name) {
        // Each picture gets a newly made launcher, so it shows the state that the test has set up
        // just before.
        auto& b = make();
        settle();
        b.show_page("capture");
        settle();
        QApplication::processEvents();
        const QImage shot = root->grab().toImage();
        EXPECT_EQ(shot.size(), QSize(1360, 870));
        launcher_test::save_shot(shot, name);
        // The first two cards twice as large, to read the mixed lines by eye.
        const auto cards = b.capture_body->findChildren<launcher::widgets::Card*>(Qt::FindDirectChildrenOnly);
        // The bound on the number of cards keeps a page with fewer than two from being read past
        // its end.
        for (int i = 0; i < 2 && i < cards.size(); ++i) {
            const QImage card = cards[i]->grab().toImage();
            launcher_test::save_shot(card.scaled(card.size() * 2), name + "_card" + std::to_string(i + 1) + "_x2");
        }
    };
    shoot("main_window_1360x870_capture_no_window");
    // Written between the two pictures: the first shows the page without a game window, the second
    // a list of three rows in which an Arabic name stands among Latin ones.
    write(paths().CUSTOM_ROI_FILE, R"({"1600x900": {"inventory": {}, "beds_title": {}, "مخزن": {}}})");
    game({0, 0, 1600, 900});
    shoot("main_window_1360x870_capture_three");
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

}  // namespace
