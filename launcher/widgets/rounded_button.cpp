/*
 * Draws a push button as two canvas items, a rounded body and a centred caption, and keeps their
 * ids so that later events can recolour the body in place. The constructor fixes the size from the
 * measured caption; after that the pointer entering and leaving swaps the fill, and a left press
 * goes through run_command to the stored command.
 */
#include "widgets/rounded_button.hpp"

#include <algorithm>

#include <QMouseEvent>

#include "rendering/shapes.hpp"
#include "widgets/press.hpp"
#include "widgets/seams.hpp"

namespace launcher::widgets {

// The width grows with the text: a caption measured at 140 pixels gives max(150, 172) = 172.
RoundedButton::RoundedButton(QWidget* parent, const QString& text, std::function<void()> command_,
                             const std::string& bg, const std::string& hover_bg, const std::string& fg, int width,
                             int height, font_spec font, int radius_, std::optional<std::string>,
                             std::optional<std::string>)
    : Canvas(parent, std::max(width, label_width(text, to_qfont(font)) + 32), height),
      command(std::move(command_)),
      bg_color(bg),
      hover_color(hover_bg),
      w(std::max(width, label_width(text, to_qfont(font)) + 32)),
      h(height),
      radius(radius_) {
    setFixedSize(w, h);
    canvas_item body;
    body.path = round_rect(1, 1, w - 1, h - 1, radius);
    body.fill = bg_color;
    rect = create(body);
    canvas_item caption;
    caption.kind = item_kind::text;
    caption.at = QPointF(w / 2, h / 2);
    caption.text = text;
    caption.fill = fg;
    caption.font = to_qfont(font);
    label = create(caption);
    setCursor(Qt::PointingHandCursor);
}

void RoundedButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    run_command(this, "button command", [this] {
        // Calling an empty std::function throws, hence the test.
        if (command) command();
    });
}

void RoundedButton::enterEvent(QEnterEvent*) { edit(rect).fill = hover_color; }
void RoundedButton::leaveEvent(QEvent*) { edit(rect).fill = bg_color; }

}  // namespace launcher::widgets
