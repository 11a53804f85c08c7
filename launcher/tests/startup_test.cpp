// The whole start: layout, theme step, main window, main loop; and the window's screenshot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include "common/paths.hpp"
#include "launcher_fixture.hpp"
#include "render_shots.hpp"
#include "startup/startup.hpp"
#include "utilities/json_store.hpp"
#include "utilities/text_direction.hpp"
#include "window/torvanekbot.hpp"

namespace {

namespace fs = std::filesystem;

class Startup : public launcher_test::installation {
protected:
    launcher::startup_options options() const {
        launcher::startup_options o;
        o.launcher_dir = root;
        o.temp_dir = root / "tmp";
        return o;
    }
    int start(launcher::startup_options o) {
        return launcher::start(*static_cast<QApplication*>(QCoreApplication::instance()), o);
    }
};

TEST_F(Startup, ShowsTheFramedWindowAndEndsWithZeroWhenItCloses) {
    QImage shot;
    bool right_to_left = false;
    QPoint content_centre;
    auto o = options();
    o.on_shown = [&](launcher::TorvanekBot& window) {
        EXPECT_TRUE(window.root->isVisible());
        EXPECT_TRUE(window.job_handle.has_value());
        EXPECT_EQ(window.settings.size(), 41u);
        right_to_left = window.root->layoutDirection() == Qt::RightToLeft;
        QApplication::processEvents();
        shot = window.root->grab().toImage();
        // A point of the page background: the control page fills the middle with its cards.
        content_centre = window.content->geometry().topLeft() + QPoint(10, 10);
        window.confirm = [](const QString&, const QString&, const QString&, bool) { return true; };
        QTimer::singleShot(0, window.root, [root = window.root] { root->close(); });
    };
    EXPECT_EQ(start(o), 0);
    EXPECT_TRUE(right_to_left);

    // The screenshot: the frame's size, the key colour outside it, the dark page inside.
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(1360, 870));
    EXPECT_EQ(shot.pixelColor(shot.width() - 2, shot.height() - 2).name(), "#010203");
    EXPECT_EQ(shot.pixelColor(content_centre).name(), "#111113");
    shot.save(QString::fromStdString((root / "shot.png").string()));
}

TEST_F(Startup, AnUnusableSettingsFileEndsWithOneAndIsNotOverwritten) {
    const std::string bad = "{\"lag_offset\": 1.5,";
    write(paths().SETTINGS_FILE, bad);
    auto o = options();
    std::string reported;
    o.report_unusable_file = [&](const launcher::json_store_error& e) { reported = e.path().string() + " | " + e.what(); };
    o.on_shown = [](launcher::TorvanekBot&) { ADD_FAILURE() << "the window was shown"; };
    EXPECT_EQ(start(o), 1);
    EXPECT_NE(reported.find("settings.json"), std::string::npos) << reported;
    EXPECT_NE(reported.find("parse error"), std::string::npos) << reported;
    EXPECT_EQ(read(paths().SETTINGS_FILE), bad);
}

// Each unusable file: the real message box stays up past the window's first 100 ms timers
// until it is answered, the start ends with 1, the file keeps its bytes and no window is left.
TEST_F(Startup, EachUnusableFileShowsTheBoxUntilAnsweredEndsWithOneAndKeepsTheFile) {
    struct unusable {
        const char* what;
        bool settings;      // else app_state.json
        const char* bytes;  // nullptr: a folder in its place
        QString reason;     // the words the box gives
    };
    const auto place = [](int line, int column) {
        return QStringLiteral("عند السطر ") + launcher::ltr_run(QString::number(line)) + QStringLiteral("، العمود ") +
               launcher::ltr_run(QString::number(column));
    };
    const unusable cases[] = {
        {"settings not UTF-8", true, "{\"server_number\": \"\xff\xfe\"}",
         QStringLiteral("محتواه مو نص ") + launcher::ltr_run(QStringLiteral("UTF-8")) + QStringLiteral(" سليم عند البايت ") +
             launcher::ltr_run(QStringLiteral("19"))},
        {"settings cut short", true, "{\n    \"lag_offset\": 1.5,", QStringLiteral("الملف ناقص، ينقطع ") + place(2, 23)},
        {"settings not JSON", true, "{\"lag_offset\": 1.5 x}", QStringLiteral("فيه خطأ بصيغة ") +
                                                                  launcher::ltr_run(QStringLiteral("JSON")) +
                                                                  QStringLiteral(" ") + place(1, 20)},
        {"settings with a byte-order mark", true, "\xEF\xBB\xBF{}", QStringLiteral("يبدأ بعلامة ترتيب البايتات")},
        {"a folder as the settings", true, nullptr, QStringLiteral("هذا مجلد مو ملف")},
        {"launcher state with a byte-order mark", false, "\xEF\xBB\xBF{}", QStringLiteral("يبدأ بعلامة ترتيب البايتات")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = c.settings ? paths().SETTINGS_FILE : paths().APP_STATE_FILE;
        fs::remove_all(paths().SETTINGS_FILE);
        fs::remove_all(paths().APP_STATE_FILE);
        if (c.bytes) {
            write(file, c.bytes);
        } else {
            fs::create_directories(file);
        }
        launcher::testing::unsettle_theme();  // each case is a start of its own
        auto o = options();
        o.report_unusable_file = launcher::show_unusable_file;
        o.on_shown = [](launcher::TorvanekBot&) { ADD_FAILURE() << "the window was shown"; };
        QString shown;
        QElapsedTimer since_shown;
        bool still_up = false;
        QTimer answer;  // answers the box once it has stood for 150 ms
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            if (!since_shown.isValid()) since_shown.start();
            if (since_shown.elapsed() < 150) return;
            shown = box->text();
            still_up = box->isVisible();
            box->accept();
        });
        answer.start(5);
        EXPECT_EQ(start(o), 1);
        answer.stop();
        EXPECT_TRUE(still_up);
        // The path once, isolated; the reason in words, not the parser's text.
        const QString path = QString::fromStdString(common::path_to_utf8(file));
        EXPECT_EQ(shown.count(path), 1) << shown.toStdString();
        EXPECT_TRUE(shown.contains(launcher::ltr_run(path))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(c.reason)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("json.exception"))) << shown.toStdString();
        if (c.bytes) {
            EXPECT_EQ(read(file), c.bytes);
        } else {
            EXPECT_TRUE(fs::is_directory(file));
        }
        for (auto* widget : QApplication::topLevelWidgets()) EXPECT_FALSE(widget->isVisible()) << "a window is left open";
    }
}

// From a folder with Arabic letters the path reads as it is written: its pieces stand left to
// right in their order, the Arabic folder name among them.
TEST_F(Startup, TheBoxLaysAPathInAnArabicFolderOutAsWritten) {
    const fs::path folder = root / common::path_from_utf8("محمد تجربة") / "bot";
    fs::create_directories(folder);
    const fs::path file = folder / "settings.json";
    write(file, "{\"a\": ");
    QString text;
    try {
        launcher::load_json(file, common::json::object());
        FAIL() << "the file was read";
    } catch (const launcher::json_store_error& e) {
        text = launcher::unusable_file_text(e);
    }
    const QString line = text.split('\n').value(1);
    const launcher_test::one_line_layout laid_out(line, QFont("Segoe UI", 10));
    const QTextLine& laid = laid_out.line;
    // The middle of a piece's second character: away from the edges where the runs meet.
    const auto x_of = [&](const QString& piece) {
        const int at = static_cast<int>(line.indexOf(piece)) + 1;
        EXPECT_GE(at, 1) << piece.toStdString();
        return (laid.cursorToX(at) + laid.cursorToX(at + 1)) / 2;
    };
    const qreal first_word = x_of(QStringLiteral("محمد")), second_word = x_of(QStringLiteral("تجربة"));
    EXPECT_LT(second_word, first_word) << "the folder name reads right to left inside the path";
    EXPECT_LT(x_of(QString::fromStdString(common::path_to_utf8(file))), second_word);
    EXPECT_LT(first_word, x_of(QStringLiteral("bot")));
    EXPECT_LT(x_of(QStringLiteral("bot")), x_of(QStringLiteral("settings.json")));

    QLabel shown(text);
    shown.setLayoutDirection(Qt::RightToLeft);
    shown.setFont(QFont("Segoe UI", 16));
    shown.adjustSize();
    launcher_test::save_shot(shown.grab().toImage(), "unusable_file_box_arabic_folder");
}

TEST_F(Startup, AnUnusableLauncherStateEndsWithOne) {
    write(paths().APP_STATE_FILE, "\xEF\xBB\xBF{}");
    auto o = options();
    bool reported = false;
    o.report_unusable_file = [&](const launcher::json_store_error& e) {
        reported = e.path().filename() == "app_state.json";
    };
    EXPECT_EQ(start(o), 1);
    EXPECT_TRUE(reported);
}

TEST_F(Startup, TheSavedThemeColoursTheWindow) {
    write(paths().APP_STATE_FILE, R"({"theme": "ark"})");
    auto o = options();
    QImage shot;
    QPoint centre;
    o.on_shown = [&](launcher::TorvanekBot& window) {
        QApplication::processEvents();
        shot = window.root->grab().toImage();
        EXPECT_EQ(launcher::TorvanekBot::NAV_ACTIVE_FILL(), "#0A4A74");
        centre = window.content->geometry().topLeft() + QPoint(10, 10);
        window.confirm = [](const QString&, const QString&, const QString&, bool) { return true; };
        QTimer::singleShot(0, window.root, [root = window.root] { root->close(); });
    };
    EXPECT_EQ(start(o), 0);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.pixelColor(centre).name(), "#053455");
}

}  // namespace
