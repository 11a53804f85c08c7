#pragma once
// The secondary action button: a rounded outline with a muted label, no accent fill; accent
// outline and lighter fill under the pointer. The command runs on the press, corners included.
#include <functional>
#include <string>

#include "constants/fonts_and_sizes.hpp"
#include "widgets/canvas.hpp"

namespace launcher::widgets {

class GhostButton : public Canvas {
    Q_OBJECT
public:
    GhostButton(QWidget* parent, const QString& text, std::function<void()> command,
                font_spec font = {"Segoe UI", 10}, const std::string& bg = {}, int min_width = 0, int height = 30,
                int radius = 8);

    void _hover(bool on);

    std::string bg_color;
    std::function<void()> command;
    int w, h;
    int rect = 0, label = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

// A ghost button at least `width` character units (7 px) wide, 30 px high, radius 8.
GhostButton* ghost_button(QWidget* parent, const QString& text, std::function<void()> command, int width = 13,
                          font_spec font = {"Segoe UI", 10}, const std::string& bg = {});

}  // namespace launcher::widgets
