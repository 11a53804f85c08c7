// The pego page in a real window: the add button clicked, the form's delay typed through XTest
// and saved; the station lands in json_files/pego.json.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include "common/json_store.hpp"
#include "constants/default_tables.hpp"
#include "constants/folder_layout.hpp"
#include "dialogs/edit_dialog.hpp"
#include "platform/platform.hpp"
#include "widgets/rounded_entry.hpp"
#include "window/torvanekbot.hpp"
#include "desktop_bot_folder.hpp"

// Last: its macros share names with the toolkit's.
#include "desktop_input.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using launcher_e2e::click;
using launcher_e2e::key;
using launcher_e2e::wait_until;

// The server has the window where the toolkit does: a click at a mapped point lands there.
bool placed(QWidget* w) {
    platform::RECT r{};
    return platform::GetWindowRect(static_cast<platform::HWND>(w->winId()), &r) &&
           QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)) == w->frameGeometry();
}

launcher::dialogs::EditDialog* open_form() {
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<launcher::dialogs::EditDialog*>(widget); form && form->isVisible()) return form;
    }
    return nullptr;
}

TEST(PegoOnTheDesktop, AStationAddedThroughTheFormIsInTheFile) {
    launcher_e2e::desktop_bot_folder bot_folder("qv_pego_e2e");
    auto root = std::make_unique<QWidget>();
    auto app = std::make_unique<launcher::TorvanekBot>(root.get());
    app->show_page("pego");
    auto* add = app->pages.at("pego")->findChild<QWidget*>(QStringLiteral("add_pego"));
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(wait_until([&] { return add->isVisible() && root->isVisible(); }));
    ASSERT_TRUE(wait_until([&] { return placed(root.get()); }, 10000ms));

    Display* display = XOpenDisplay(std::getenv("DISPLAY"));
    ASSERT_NE(display, nullptr);
    // The form waits in its own loop inside the click; it is filled from a timer of that loop.
    int step = 0, unanswered = 0;
    QLineEdit* delay_field = nullptr;
    QTimer driver;
    driver.setInterval(100);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* form = open_form();
        if (!form) return;
        if (step == 0) {
            for (auto* entry : form->findChildren<launcher::widgets::RoundedEntry*>()) {
                if (entry->variable() == form->vars.at(1).second) delay_field = entry->entry;
            }
            if (!delay_field || !delay_field->isVisible() || !placed(form)) return;
            click(display, delay_field->mapToGlobal(delay_field->rect().center()));
            step = 1;
            unanswered = 0;
        } else if (step == 1 && !delay_field->hasFocus()) {
            if (++unanswered == 20) step = 0;  // the click went astray: once more
        } else if (step == 1) {
            key(display, XK_a, true);
            for (KeySym sym : {XK_9, XK_0, XK_0}) key(display, sym);
            step = 2;
        } else if (step == 2 && form->vars.at(1).second->get() == QStringLiteral("900")) {
            click(display, form->save_button->mapToGlobal(form->save_button->rect().center()));
            step = 3;
        }
    });
    driver.start();
    click(display, add->mapToGlobal(add->rect().center()));

    const fs::path file = launcher::layout().PEGO_FILE;
    EXPECT_TRUE(wait_until([&] { return fs::exists(file); }, 20000ms)) << "form step " << step;
    driver.stop();
    XCloseDisplay(display);
    const auto read = common::read_json(file);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.document, common::json::parse(R"([{"name": "pego3", "teleporter": "pego3", "delay": 900}])"));
    EXPECT_EQ(app->pego_tree->topLevelItemCount(), 1);
    app.reset();
    root.reset();
}

}  // namespace
