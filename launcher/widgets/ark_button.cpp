#include "widgets/ark_button.hpp"

#include <algorithm>

#include <QMouseEvent>
#include <QPolygonF>

#include "constants/palette.hpp"
#include "widgets/press.hpp"
#include "widgets/seams.hpp"

namespace launcher::widgets {
namespace {

using full_size = class_constants::ArkButton;
using compact_size = class_constants::SmallArkButton;

int button_width(const QString& text, int min_width, int ch, int lip, const font_spec& font) {
    return std::max(min_width, label_width(text, to_qfont(font)) + 2 * (ch + lip + 18));
}

}  // namespace

ark_button_colours ark_button_colour_set(bool danger) {
    if (danger) return {"#3A0E1C", "#5A1428", "#FF3B5C", "#FFC2CC"};
    const palette_colours& p = launcher::palette();
    return {p.ARK_ACTION_FILL, p.ARK_ACTION_HOVER, p.ARK_ACTION_EDGE, p.ARK_ACTION_TEXT};
}

ArkButton::ArkButton(QWidget* parent, const QString& text, std::function<void()> command_, bool danger, int min_width,
                     const std::string& bg)
    : ArkButton(parent, text, std::move(command_), danger, min_width, bg, {full_size::H, full_size::CH, full_size::LIP, full_size::FONT}) {}

ArkButton::ArkButton(QWidget* parent, const QString& text, std::function<void()> command_, bool danger, int min_width,
                     const std::string& bg, const shape& k)
    : Canvas(parent, button_width(text, min_width, k.CH, k.LIP, k.FONT), k.H, bg),
      command(std::move(command_)),
      colors(ark_button_colour_set(danger)),
      w(button_width(text, min_width, k.CH, k.LIP, k.FONT)),
      h(k.H) {
    setFixedSize(w, h);
    setCursor(Qt::PointingHandCursor);
    const double b = h - 1, ch = k.CH, lip = k.LIP, right = w - 1;
    canvas_item plate;
    plate.path.addPolygon(QPolygonF({{ch, 0}, {right - ch, 0}, {right, ch}, {right, b - ch}, {right - ch, b}, {ch, b},
                                     {0, b - ch}, {0, ch}}));
    plate.path.closeSubpath();
    plate.fill = colors.fill;
    body = create(plate);
    for (const int side : {1, -1}) {
        const double x0 = side == 1 ? 0 : right;
        canvas_item bracket;
        bracket.kind = item_kind::line;
        bracket.points = {{x0 + side * (ch + lip), 1}, {x0 + side * ch, 1},     {x0 + side, ch},
                          {x0 + side, b - ch},         {x0 + side * ch, b - 1}, {x0 + side * (ch + lip), b - 1}};
        bracket.fill = colors.edge;
        bracket.width = 2;
        bracket.cap = Qt::FlatCap;
        (side == 1 ? left_edge : right_edge) = create(bracket);
    }
    canvas_item caption;
    caption.kind = item_kind::text;
    caption.at = QPointF(w / 2.0, k.H / 2.0);
    caption.text = text;
    caption.fill = colors.text;
    caption.font = to_qfont(k.FONT);
    label = create(caption);
}

void ArkButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed_ = true;
}

void ArkButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    run_command(this, "game button command", [this] {
        if (command) command();
    });
}

void ArkButton::enterEvent(QEnterEvent*) { edit(body).fill = colors.hover; }
void ArkButton::leaveEvent(QEvent*) { edit(body).fill = colors.fill; }

SmallArkButton::SmallArkButton(QWidget* parent, const QString& text, std::function<void()> command_, bool danger,
                               const std::string& bg)
    : ArkButton(parent, text, std::move(command_), danger, 0, bg, {compact_size::H, compact_size::CH, compact_size::LIP, compact_size::FONT}) {}

void CanvasItemProxy::config(const std::optional<std::string>& fg, const std::optional<QString>& text) const {
    if (!fg && !text) return;
    canvas_item& item = canvas->edit(tag);
    if (fg) item.fill = *fg;
    if (text) item.text = *text;
}

}  // namespace launcher::widgets
