#include "widgets/ghost_button.hpp"

#include <algorithm>

#include <QMouseEvent>

#include "constants/palette.hpp"
#include "rendering/shapes.hpp"
#include "widgets/press.hpp"
#include "widgets/seams.hpp"

namespace launcher::widgets {
namespace {

int ghost_width(const QString& text, const font_spec& font, int min_width) {
    return std::max(min_width, label_width(text, to_qfont(font)) + 26);
}

}  // namespace

GhostButton::GhostButton(QWidget* parent, const QString& text, std::function<void()> command_, font_spec font,
                         const std::string& bg, int min_width, int height, int radius)
    : Canvas(parent, ghost_width(text, font, min_width), height),
      bg_color(bg.empty() ? background_of(parent) : bg),
      command(std::move(command_)),
      w(ghost_width(text, font, min_width)),
      h(height) {
    setFixedSize(w, h);
    canvas_item body;
    body.path = round_rect(1, 1, w - 1, h - 1, radius);
    body.fill = bg_color;
    body.outline = launcher::palette().BORDER;
    body.width = 1;
    rect = create(body);
    canvas_item caption;
    caption.kind = item_kind::text;
    caption.at = QPointF(w / 2, h / 2);
    caption.text = text;
    caption.fill = launcher::palette().TEXT_SECONDARY;
    caption.font = to_qfont(font);
    label = create(caption);
    setCursor(Qt::PointingHandCursor);
}

void GhostButton::_hover(bool on) {
    const palette_colours& p = launcher::palette();
    canvas_item& body = edit(rect);
    body.outline = on ? p.ACCENT : p.BORDER;
    body.fill = on ? p.BG_CARD_HOVER : bg_color;
    edit(label).fill = on ? p.TEXT_PRIMARY : p.TEXT_SECONDARY;
}

void GhostButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    run_command(this, "ghost button command", [this] {
        if (command) command();
    });
}

void GhostButton::enterEvent(QEnterEvent*) { _hover(true); }
void GhostButton::leaveEvent(QEvent*) { _hover(false); }

GhostButton* ghost_button(QWidget* parent, const QString& text, std::function<void()> command, int width,
                          font_spec font, const std::string& bg) {
    return new GhostButton(parent, text, std::move(command), font, bg, width * 7, 30, 8);
}

}  // namespace launcher::widgets
