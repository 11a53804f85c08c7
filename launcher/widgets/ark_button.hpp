#pragma once
// The game's panel buttons: a dark plate with 45-degree cut corners, bright 2 px brackets at
// its two ends and a light label. The command runs on the release of a press that began on
// the button, wherever the pointer then is.
#include <functional>
#include <string>

#include "constants/class_constants.hpp"
#include "widgets/canvas.hpp"

namespace launcher::widgets {

struct ark_button_colours {
    std::string fill, hover, edge, text;
};
// The normal set from the palette of the run, or the fixed red set.
ark_button_colours ark_button_colour_set(bool danger);

class ArkButton : public Canvas {
    Q_OBJECT
public:
    ArkButton(QWidget* parent, const QString& text, std::function<void()> command, bool danger = false,
              int min_width = 130, const std::string& bg = {});

    std::function<void()> command;
    ark_button_colours colors;
    int w, h;
    int body = 0, left_edge = 0, right_edge = 0, label = 0;

protected:
    struct shape {
        int H, CH, LIP;
        font_spec FONT;
    };
    ArkButton(QWidget* parent, const QString& text, std::function<void()> command, bool danger, int min_width,
              const std::string& bg, const shape& constants);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool pressed_ = false;
};

// The same drawing at the compact status card's scale, no minimum width.
class SmallArkButton : public ArkButton {
    Q_OBJECT
public:
    SmallArkButton(QWidget* parent, const QString& text, std::function<void()> command, bool danger = false,
                   const std::string& bg = {});
};

// Lets code written for a label recolour ("fg") or retext ("text") one canvas item.
class CanvasItemProxy {
public:
    CanvasItemProxy(Canvas* canvas, int tag) : canvas(canvas), tag(tag) {}
    // One item update with what is given; none when neither is.
    void config(const std::optional<std::string>& fg, const std::optional<QString>& text = std::nullopt) const;
    void configure(const std::optional<std::string>& fg, const std::optional<QString>& text = std::nullopt) const {
        config(fg, text);
    }

    Canvas* canvas;
    int tag;
};

}  // namespace launcher::widgets
