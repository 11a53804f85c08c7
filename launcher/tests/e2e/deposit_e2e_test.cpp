// The deposit page in a real window: an angle typed through XTest into the grinder's field and
// saved with the footer button lands in the deposit_angles file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include "common/json_store.hpp"
#include "constants/default_tables.hpp"
#include "constants/folder_layout.hpp"
#include "platform/platform.hpp"
#include "widgets/rounded_button.hpp"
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

TEST(DepositOnTheDesktop, AnAngleTypedAndSavedIsInTheFile) {
    // Declared first so it is destroyed last: the layout must point at the temporary folder before
    // the launcher is built, and the folder must outlast it, also when an ASSERT returns early.
    launcher_e2e::desktop_bot_folder bot_folder("qv_deposit_e2e");
    auto root = std::make_unique<QWidget>();
    auto app = std::make_unique<launcher::TorvanekBot>(root.get());
    app->show_page("deposit");
    QWidget* page = app->pages.at("deposit");
    QLineEdit* field = nullptr;
    // The field is recognised by the variable it is bound to, so its position on the page does not
    // matter.
    for (auto* entry : page->findChildren<launcher::widgets::RoundedEntry*>()) {
        if (entry->variable() == app->grinder_deposit_angle_var) field = entry->entry;
    }
    ASSERT_NE(field, nullptr);
    auto* scroller = page->findChild<QAbstractScrollArea*>();
    launcher::widgets::RoundedButton* save = nullptr;
    for (auto* button : page->findChildren<launcher::widgets::RoundedButton*>()) {
        if (!scroller->isAncestorOf(button)) save = button;  // the footer's
    }
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(wait_until([&] { return field->isVisible() && root->isVisible(); }));
    // The condition is never true, so this runs the event loop for the whole 500 ms; the false
    // result is expected and ignored.
    wait_until([] { return false; }, 500ms);  // placed, slid in and drawn

    Display* display = XOpenDisplay(std::getenv("DISPLAY"));
    ASSERT_NE(display, nullptr);
    click(display, field->mapToGlobal(field->rect().center()));
    // XTest keys go to whatever holds the focus, so typing waits until the click has been handled.
    ASSERT_TRUE(wait_until([&] { return field->hasFocus(); }));
    // Ctrl+A selects the text already there, so the 4 replaces it and the field ends as "45 -12",
    // not as an addition to the old value.
    key(display, XK_a, true);
    for (KeySym sym : {XK_4, XK_5, XK_space, XK_minus, XK_1, XK_2}) key(display, sym);
    EXPECT_TRUE(wait_until([&] { return app->grinder_deposit_angle_var->get() == QStringLiteral("45 -12"); }))
        << app->grinder_deposit_angle_var->get().toStdString();
    // click() ends in XSync, so the server has the events before the connection closes; the
    // toolkit handles them in the next wait.
    click(display, save->mapToGlobal(QPoint(save->width() / 2, save->height() / 2)));
    XCloseDisplay(display);

    const fs::path file = launcher::layout().JSON_DIR / "deposit_angles_official.json";
    EXPECT_TRUE(wait_until([&] { return fs::exists(file); }));
    const auto read = common::read_json(file);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.document.at("grinder_deposit"), common::json::parse("[45.0, -12.0]"));
    // The launcher was built on root's pointer, so it goes first.
    app.reset();
    root.reset();
}

}  // namespace
