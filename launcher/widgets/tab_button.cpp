/*
 * Draws a tab as an outlined rounded body with a centred caption and recolours both items as its
 * state changes. The active flag decides who sets the colours: set_active paints the active or the
 * idle look, and _hover works only on an idle tab. A left press just runs the command; it does not
 * change the flag itself.
 */
#include "widgets/tab_button.hpp"

#include <algorithm>

#include <QMouseEvent>

#include "constants/fonts_and_sizes.hpp"
#include "constants/palette.hpp"
#include "rendering/shapes.hpp"
#include "widgets/press.hpp"
#include "widgets/seams.hpp"

namespace launcher::widgets {
namespace {

constexpr font_spec tab_font{"Segoe UI Semibold", 11};

// A caption measured at 110 pixels gives max(130, 142) = 142 with the default minimum.
int tab_width(const QString& text, int min_width) { return std::max(min_width, label_width(text, to_qfont(tab_font)) + 32); }

}  // namespace

// The idle fill is the canvas's own background, so only the outline sets an idle tab apart.
TabButton::TabButton(QWidget* parent, const QString& text, std::function<void()> command_, int min_width, int height)
    : Canvas(parent, tab_width(text, min_width), height),
      bg_color(background()),
      command(std::move(command_)),
      w(tab_width(text, min_width)),
      h(height) {
    setFixedSize(w, h);
    canvas_item body;
    body.path = round_rect(1, 1, w - 1, h - 1, 8);
    body.fill = bg_color;
    body.outline = launcher::palette().BORDER;
    body.width = 1;
    rect = create(body);
    canvas_item caption;
    caption.kind = item_kind::text;
    caption.at = QPointF(w / 2, h / 2);
    caption.text = text;
    caption.fill = launcher::palette().TEXT_SECONDARY;
    caption.font = to_qfont(tab_font);
    label = create(caption);
    setCursor(Qt::PointingHandCursor);
}

void TabButton::_hover(bool on) {
    // Without this, the pointer leaving an active tab would give it the idle outline and caption
    // colour.
    if (active) return;
    edit(rect).outline = on ? launcher::palette().ACCENT : launcher::palette().BORDER;
    edit(label).fill = on ? launcher::palette().TEXT_PRIMARY : launcher::palette().TEXT_SECONDARY;
}

void TabButton::set_active(bool active_) {
    active = active_;
    // Both branches set all three colours, so the result does not depend on an earlier hover.
    if (active) {
        edit(rect).fill = launcher::palette().ACCENT;
        edit(rect).outline = launcher::palette().ACCENT;
        edit(label).fill = "white";
    } else {
        edit(rect).fill = bg_color;
        edit(rect).outline = launcher::palette().BORDER;
        edit(label).fill = launcher::palette().TEXT_SECONDARY;
    }
}

void TabButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    run_command(this, "tab command", [this] {
        if (command) command();
    });
}

void TabButton::enterEvent(QEnterEvent*) { _hover(true); }
void TabButton::leaveEvent(QEvent*) { _hover(false); }

}  // namespace launcher::widgets
