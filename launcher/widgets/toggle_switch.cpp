/*
 * Shows a boolean as a pill-shaped track with a round knob that slides between two resting places.
 * A change stores the value first, then _animate moves the knob in timed steps, each drawn by
 * _paint, which reads the stored value for the track. The knob's drawn box is the only record of
 * where it is, so every slide starts from there.
 */
#include "widgets/toggle_switch.hpp"

#include <QMouseEvent>

#include "constants/class_constants.hpp"
#include "rendering/corners_and_pills.hpp"
#include "rendering/shapes.hpp"
#include "widgets/press.hpp"

namespace launcher::widgets {
namespace {

const auto& colours() { return class_constants::class_colours().ToggleSwitch; }

}  // namespace

// At width 46 and height 24 the knob is 18 wide and pad is 3, so it rests at 3 or at 46 - 24 + 3 =
// 25, with 3 pixels free on either side.
ToggleSwitch::ToggleSwitch(QWidget* parent, bool value_, std::function<void(bool)> command_, int width, int height)
    : Canvas(parent, width, height),
      value(value_),
      command(std::move(command_)),
      w(width),
      h(height),
      knob_d(height * 0.75),
      pad((height - height * 0.75) / 2),
      _anim_job(this, "toggle switch slide") {
    setFixedSize(w, h);
    _track_off_img = _render_pill(width, height, colours().TRACK_OFF);
    _track_on_img = _render_pill(width, height, colours().TRACK_ON);
    canvas_item rail;
    if (_track_off_img) {
        rail.kind = item_kind::image;
        rail.image = *_track_off_img;
    } else {
        rail.path = round_rect(1, 1, width - 1, height - 1, height / 2);
    }
    track = create(rail);
    canvas_item circle;
    circle.kind = item_kind::oval;
    circle.fill = colours().CIRCLE_BG;
    knob = create(circle);
    setCursor(Qt::PointingHandCursor);
    // Gives the knob its first box, which a later slide reads as its start.
    _paint(_target_x());
}

double ToggleSwitch::_target_x() const { return value ? w - h + pad : pad; }

double ToggleSwitch::_current_knob_x() const { return item(knob).box.left(); }

// Unlike toggle(), this does not run the command.
void ToggleSwitch::set(bool value_) {
    if (value_ == value) return;
    value = value_;
    _animate();
}

void ToggleSwitch::toggle() {
    value = !value;
    _animate();
    if (command) command(value);
}

void ToggleSwitch::_animate(int step, int total, std::optional<double> start_x) {
    _anim_job.cancel();
    // Starting from the drawn position lets a switch reversed in mid-slide turn back without a
    // jump.
    if (step == 0) start_x = _current_knob_x();
    const double target = _target_x();
    const double k = 1.0 - static_cast<double>(step + 1) / total;
    // Fast at first, then slowing: with total 4 the first step covers 1 - 0.75 * 0.75 = 0.4375 of
    // the way, and the last has k = 0 and lands exactly on the target.
    const double eased = 1.0 - k * k;
    _paint(*start_x + (target - *start_x) * eased);
    if (step < total - 1) {
        const double from = *start_x;
        _anim_job.start(12, [this, step, total, from] { _animate(step + 1, total, from); });
    }
}

void ToggleSwitch::_paint(double knob_x) {
    if (_track_off_img) {
        // The track changes at the first step, while the knob is still on its way.
        edit(track).image = value ? *_track_on_img : *_track_off_img;
    } else {
        edit(track).fill = value ? colours().TRACK_ON : colours().TRACK_OFF;
    }
    edit(knob).box = QRectF(QPointF(knob_x, pad), QPointF(knob_x + knob_d, h - pad));
}

void ToggleSwitch::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    run_command(this, "toggle switch command", [this] { toggle(); });
}

}  // namespace launcher::widgets
