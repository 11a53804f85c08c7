#pragma once
// A rounded tab selector: idle (outlined), hovered (accent outline) or active (accent fill,
// white label). Its group makes it active; hover is ignored while it is.
#include <functional>
#include <string>

#include "widgets/canvas.hpp"

namespace launcher::widgets {

class TabButton : public Canvas {
    Q_OBJECT
public:
    TabButton(QWidget* parent, const QString& text, std::function<void()> command, int min_width = 130,
              int height = 36);

    void set_active(bool active);
    void _hover(bool on);

    std::string bg_color;
    std::function<void()> command;
    int w, h;
    bool active = false;
    int rect = 0, label = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

}  // namespace launcher::widgets
