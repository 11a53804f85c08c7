/*
 * Gives each widget test the same starting point and puts the process-wide state back afterwards.
 * SetUp settles the theme, installs manual timers and then builds the parent; TearDown undoes this
 * and clears the label measure and uniform source a test may have set. Test bodies then build
 * widgets under the parent, drive them with enter and leave, and read pixels through shot and at.
 */
#pragma once
// Widgets on Qt's offscreen platform under the "ark" palette, with manual timers and a parent
// of a known background colour.
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include "constants/class_constants.hpp"
#include "constants/palette.hpp"
#include "render_shots.hpp"
#include "rendering/imaging.hpp"
#include "widgets/seams.hpp"

namespace launcher_test {

inline constexpr const char* PARENT_BG = "#123456";

class widget_test : public ::testing::Test {
protected:
    void SetUp() override {
        launcher::testing::unsettle_theme();
        launcher::settle_theme("ark");
        timers = std::make_unique<launcher::widgets::testing::manual_timers>();
        parent = std::make_unique<QWidget>();
        QPalette colours = parent->palette();
        colours.setColor(parent->backgroundRole(), QColor(PARENT_BG));
        parent->setPalette(colours);
    }
    void TearDown() override {
        // Widgets still owned by the parent die here, while the manual timers they may have
        // scheduled on still exist.
        parent.reset();
        timers.reset();
        launcher::widgets::testing::set_label_measure(nullptr);
        launcher::widgets::testing::set_uniform_source(nullptr);
        launcher::testing::unsettle_theme();
    }

    const launcher::palette_colours& p() const { return launcher::palette(); }

    // Label widths of 1 px per character unless a test sets its own.
    static void measure_as(std::function<int(const QString&)> width) {
        // The measure outlives the test body's locals, so a callback that captured by reference
        // must not be called again before TearDown clears it.
        launcher::widgets::testing::set_label_measure(
            [width = std::move(width)](const QString& text, const QFont&) { return width(text); });
    }

    static void enter(QWidget* w) {
        QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(w, &event);
    }
    static void leave(QWidget* w) {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(w, &event);
    }
    static launcher::imaging::rgba at(const QImage& image, int x, int y) {
        // Converted to RGBA8888 first, so pixel_at gets one byte layout whatever the image's
        // format.
        return launcher::imaging::pixel_at(image.convertToFormat(QImage::Format_RGBA8888), x, y);
    }
    static QImage shot(QWidget* w, const std::string& name) {
        QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGBA8888);
        save_shot(image, name);
        return image;
    }

    std::unique_ptr<launcher::widgets::testing::manual_timers> timers;
    std::unique_ptr<QWidget> parent;
};

}  // namespace launcher_test
