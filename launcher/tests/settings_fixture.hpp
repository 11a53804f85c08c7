/*
 * Puts a TorvanekBot on a plain QWidget, run by manual timers and a fake desktop, so a test
 * decides when time passes. A test writes the files it wants the bot to start from, then calls
 * make(), which routes the bot's questions to answer and choice and logs their text in questions.
 * The helpers that reach through bot, such as toasts(), text_field() and start_engine(), need
 * make() first; the JSON file helpers do not.
 */
#pragma once
// A main window over a fresh installation for the settings, Discord and profile pages: scripted
// answers for its questions, its toasts read back, and files read and written as JSON.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/json_store.hpp"
#include "constants/class_constants.hpp"
#include "constants/palette.hpp"
#include "dialogs/toast.hpp"
#include "launcher_fixture.hpp"
#include "widgets/seams.hpp"
#include "widgets/text_variable.hpp"
#include "widgets/toggle_switch.hpp"
#include "window/torvanekbot.hpp"

namespace launcher_test {

struct toast_seen {
    // Stays empty when the toast's icon matches no entry in the style table.
    std::string kind;
    QString message;
};

class settings_window : public installation {
protected:
    void SetUp() override {
        installation::SetUp();
        launcher::settle_theme();
        QApplication::setLayoutDirection(Qt::RightToLeft);
        desk->set_monitors({{0, 0, 1920, 1080}});
        // The work area ends 40 pixels above the bottom of the monitor.
        desk->set_work_areas({{0, 0, 1920, 1040}});
    }
    void TearDown() override {
        // The scripted engine is ended while the bot still exists; then bot, window and timers go
        // in the reverse of the order make() creates them.
        if (engine) engine->finish(0);
        bot.reset();
        window.reset();
        timers.reset();
        // The layout direction belongs to the whole application, so it would otherwise carry over
        // into later tests.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        installation::TearDown();
    }
    // May be called again within a test, which destroys the earlier bot and makes references to it
    // dangle. The engine, answer, choice and questions keep their values across calls.
    launcher::TorvanekBot& make() {
        // The last window goes before its widgets and its timers, as in the program.
        bot.reset();
        window.reset();
        timers.reset();
        timers = std::make_unique<launcher::widgets::testing::manual_timers>();
        window = std::make_unique<QWidget>();
        bot = std::make_unique<launcher::TorvanekBot>(window.get());
        // The handler reads answer when the question is asked, so a test can still change it after
        // make().
        bot->confirm = [this](const QString& title, const QString& message, const QString&, bool) {
            questions.push_back(title + QStringLiteral("|") + message);
            return answer;
        };
        bot->uninstall_choice = [this](const QString&, const QString& message) {
            questions.push_back(message);
            return choice;
        };
        return *bot;
    }
    // A scripted child that has not ended stands for a running engine.
    void start_engine() {
        engine = std::make_shared<platform::fake::scripted_child>(4242, true);
        bot->process = engine;
    }

    // A toast's kind is found by comparing its icon with the style table, and its message is the
    // text of its other labels joined together.
    std::vector<toast_seen> toasts() const {
        std::vector<toast_seen> seen;
        const auto& styles = launcher::class_constants::class_colours().Toast.STYLES;
        for (const auto& pointer : bot->_toasts) {
            auto* toast = qobject_cast<launcher::dialogs::Toast*>(pointer.data());
            if (toast == nullptr) continue;
            toast_seen t;
            for (const auto& s : styles) {
                if (QString::fromUtf8(s.icon.data(), static_cast<qsizetype>(s.icon.size())) == toast->icon) t.kind = s.kind;
            }
            for (auto* label : toast->findChildren<QLabel*>()) {
                if (label->text() != toast->icon) t.message += as_read(label->text());
            }
            seen.push_back(t);
        }
        return seen;
    }
    std::optional<toast_seen> last_toast() const {
        const auto all = toasts();
        if (all.empty()) return std::nullopt;
        return all.back();
    }
    void clear_toasts() {
        for (const auto& t : bot->_toasts) {
            if (t) delete t.data();
        }
        bot->_toasts.clear();
    }

    void write_json(const fs::path& path, const common::json& value) { write(path, value.dump()); }
    void write_settings(const common::json& value) { write_json(paths().SETTINGS_FILE, value); }
    common::json read_json(const fs::path& path) const { return common::json::parse(read(path)); }
    common::json stored() const { return read_json(paths().SETTINGS_FILE); }
    fs::path json_file(const std::string& name) const { return paths().JSON_DIR / name; }

    launcher::widgets::TextVariable* text_field(const std::string& key) const {
        // A registered key of the other widget type gives null, which lets a test tell a text row
        // from a switch row.
        return qobject_cast<launcher::widgets::TextVariable*>(bot->setting_vars.at(key));
    }
    launcher::widgets::ToggleSwitch* switch_of(const std::string& key) const {
        return qobject_cast<launcher::widgets::ToggleSwitch*>(bot->setting_vars.at(key));
    }

    std::unique_ptr<launcher::widgets::testing::manual_timers> timers;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<launcher::TorvanekBot> bot;
    std::shared_ptr<platform::fake::scripted_child> engine;
    bool answer = true;
    // Empty stands for a question dismissed without picking a button.
    std::optional<QString> choice;
    std::vector<QString> questions;
};

}  // namespace launcher_test
