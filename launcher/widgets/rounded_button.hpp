#pragma once
// The standard push button: one flat rounded body with a centred label, the hover fill while
// the pointer is over it; the command runs on the press of the left button.
#include <functional>
#include <optional>
#include <string>

#include "constants/fonts_and_sizes.hpp"
#include "widgets/canvas.hpp"

namespace launcher::widgets {

class RoundedButton : public Canvas {
    Q_OBJECT
public:
    // gradient_end and gradient_end_hover are accepted for the callers that pass them; the
    // body is one colour.
    RoundedButton(QWidget* parent, const QString& text, std::function<void()> command, const std::string& bg,
                  const std::string& hover_bg, const std::string& fg = "white", int width = 150, int height = 38,
                  font_spec font = {"Segoe UI Semibold", 11}, int radius = 8,
                  std::optional<std::string> gradient_end = std::nullopt,
                  std::optional<std::string> gradient_end_hover = std::nullopt);

    std::function<void()> command;
    std::string bg_color, hover_color;
    int w, h, radius;
    int rect = 0, label = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

}  // namespace launcher::widgets
