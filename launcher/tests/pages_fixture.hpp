#pragma once
// The main window on a fake 1920 x 1080 desktop with manual timers, scripted confirmations
// and the toasts it showed, for the page tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "constants/palette.hpp"
#include "dialogs/toast.hpp"
#include "launcher_fixture.hpp"
#include "render_shots.hpp"
#include "widgets/seams.hpp"
#include "window/torvanekbot.hpp"

namespace launcher_test {

class main_window : public installation {
protected:
    void SetUp() override {
        installation::SetUp();
        launcher::settle_theme();
        desk->set_monitors({{0, 0, 1920, 1080}});
        desk->set_work_areas({{0, 0, 1920, 1040}});
    }
    void TearDown() override {
        bot.reset();
        root.reset();
        timers.reset();
        installation::TearDown();
    }
    launcher::TorvanekBot& make() {
        // The last window goes before its widgets and its timers, as in the program.
        bot.reset();
        root.reset();
        timers.reset();
        timers = std::make_unique<launcher::widgets::testing::manual_timers>();
        root = std::make_unique<QWidget>();
        bot = std::make_unique<launcher::TorvanekBot>(root.get());
        bot->confirm = [this](const QString& title, const QString& message, const QString& confirm_text, bool danger) {
            asked.push_back({title, message, confirm_text, danger});
            return answer;
        };
        return *bot;
    }
    void settle() {
        for (int i = 0; i < 2000 && timers->fire_next(); ++i) desk->advance(0.5);
    }
    // The messages of the toasts shown so far, oldest first.
    std::vector<QString> toasts() const {
        std::vector<QString> out;
        for (const auto& toast : bot->_toasts) {
            if (toast.isNull()) continue;
            const auto labels = toast->findChildren<QLabel*>();
            if (labels.size() >= 2) out.push_back(as_read(labels[1]->text()));
        }
        return out;
    }
    QString last_toast() const {
        const auto all = toasts();
        return all.empty() ? QString() : all.back();
    }
    std::string last_toast_colour() const {
        for (auto it = bot->_toasts.rbegin(); it != bot->_toasts.rend(); ++it) {
            if (auto* toast = qobject_cast<launcher::dialogs::Toast*>(it->data())) return toast->colour;
        }
        return {};
    }
    // The texts of the text labels inside a frame, in creation order (a card's corner pictures left out).
    static std::vector<QString> label_texts(QWidget* frame) {
        std::vector<QString> out;
        for (auto* label : frame->findChildren<QLabel*>()) {
            if (label->pixmap().isNull()) out.push_back(label->text());
        }
        return out;
    }

    struct question {
        QString title, message, confirm_text;
        bool danger;
    };
    std::unique_ptr<launcher::widgets::testing::manual_timers> timers;
    std::unique_ptr<QWidget> root;
    std::unique_ptr<launcher::TorvanekBot> bot;
    bool answer = true;
    std::vector<question> asked;
};

}  // namespace launcher_test
