// The whole start: layout, theme step, main window, main loop; and the window's screenshot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include "launcher_fixture.hpp"
#include "startup/startup.hpp"
#include "utilities/json_store.hpp"
#include "window/torvanekbot.hpp"

namespace {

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

TEST_F(Startup, AFolderInPlaceOfTheSettingsShowsTheMessageBoxAndEndsWithOne) {
    std::filesystem::create_directories(paths().SETTINGS_FILE);
    auto o = options();
    o.report_unusable_file = launcher::show_unusable_file;
    o.on_shown = [](launcher::TorvanekBot&) { ADD_FAILURE() << "the window was shown on defaults"; };
    QString shown;
    QTimer answer;  // answers the message box as soon as it is up
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    answer.start(0);
    EXPECT_EQ(start(o), 1);
    EXPECT_TRUE(shown.contains(QString::fromStdString(paths().SETTINGS_FILE.string()))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("folder"))) << shown.toStdString();
    EXPECT_TRUE(std::filesystem::is_directory(paths().SETTINGS_FILE));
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
