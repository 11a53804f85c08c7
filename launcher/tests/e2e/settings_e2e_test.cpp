// The Discord page's switch clicked through XTest on the real desktop: the file it writes is
// one the engine loads with Discord off.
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
#include <QWidget>

#include "constants/default_tables.hpp"
#include "constants/folder_layout.hpp"
#include "platform/platform.hpp"
#include "source/settings.hpp"
#include "widgets/toggle_switch.hpp"
#include "window/torvanekbot.hpp"
#include "desktop_bot_folder.hpp"

// Last: its macros share names with the toolkit's.
#include "desktop_input.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using launcher_e2e::wait_until;

TEST(SettingsOnTheDesktop, AClickOnTheDiscordSwitchWritesAFileTheEngineLoads) {
    launcher_e2e::desktop_bot_folder bot_folder("qv_settings_e2e");
    auto root = std::make_unique<QWidget>();
    auto app = std::make_unique<launcher::TorvanekBot>(root.get());
    app->show_page("discord");
    auto* toggle = qobject_cast<launcher::widgets::ToggleSwitch*>(app->setting_vars.at("discord_enabled"));
    ASSERT_NE(toggle, nullptr);
    ASSERT_TRUE(wait_until([&] { return toggle->isVisible() && root->isVisible(); }));
    wait_until([] { return false; }, 500ms);  // placed, slid in and drawn
    const QPoint at = toggle->mapToGlobal(toggle->rect().center());
    Display* display = XOpenDisplay(std::getenv("DISPLAY"));
    ASSERT_NE(display, nullptr);
    launcher_e2e::click(display, at);
    XCloseDisplay(display);
    EXPECT_TRUE(wait_until([&] { return !toggle->get(); }));
    source::settings::record r;
    ASSERT_NO_THROW(r = source::settings::read_file(launcher::layout().SETTINGS_FILE));
    EXPECT_FALSE(r.discord_enabled);
    app.reset();
    root.reset();
}

}  // namespace
