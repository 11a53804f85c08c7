#include "widgets/mini_toggle.hpp"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>

#include "common/numbers.hpp"
#include "constants/class_constants.hpp"
#include "rendering/colour.hpp"
#include "rendering/corners_and_pills.hpp"
#include "rendering/imaging.hpp"
#include "rendering/shapes.hpp"
#include "widgets/press.hpp"

namespace launcher::widgets {
namespace {

using constants = class_constants::MiniToggle;
const auto& colours() { return class_constants::class_colours().MiniToggle; }

int rounded(double v) { return static_cast<int>(common::round_half_even_int(v)); }

}  // namespace

rgb_triple glow_colour(double t) {
    const auto [r0, g0, b0] = constants::OFF_GLOW;
    const auto [r1, g1, b1] = constants::ON_GLOW;
    return {rounded(r0 + (r1 - r0) * t), rounded(g0 + (g1 - g0) * t), rounded(b0 + (b1 - b0) * t)};
}

MiniToggle::MiniToggle(QWidget* parent, bool value_, std::function<void(bool)> command_, int width, int height)
    : Canvas(parent, width, height),
      value(value_),
      command(std::move(command_)),
      w(width),
      h(height),
      pad(3 * (height / 40.0)),
      thumb_w((width - 2 * (3 * (height / 40.0))) / 2),
      thumb_h(height - 2 * (3 * (height / 40.0))),
      _anim_job(this, "start/stop switch slide") {
    setFixedSize(w, h);
    canvas_item rail;
    _track_img = _render_pill(width, height, colours().TRACK_BG);
    if (_track_img) {
        rail.kind = item_kind::image;
        rail.image = *_track_img;
    } else {
        rail.kind = item_kind::rectangle;
        rail.box = QRectF(0, 0, width, height);
        rail.fill = colours().TRACK_BG;
    }
    track = create(rail);
    canvas_item slider;
    _thumb_img = _render_pill(rounded(thumb_w), rounded(thumb_h), colours().THUMB_BG);
    if (_thumb_img) {
        slider.kind = item_kind::image;
        slider.image = *_thumb_img;
    } else {
        slider.path = round_rect(0, 0, rounded(thumb_w), rounded(thumb_h), rounded(thumb_h) / 2.0);
        slider.fill = colours().THUMB_BG;
    }
    thumb = create(slider);
    setCursor(Qt::PointingHandCursor);
    _paint(_target_x());
}

double MiniToggle::_target_x() const { return value ? pad + thumb_w : pad; }

double MiniToggle::_current_x() const {
    const canvas_item& t = item(thumb);
    return _thumb_img ? t.at.x() : t.path.boundingRect().left();
}

void MiniToggle::set(bool value_) {
    if (value_ == value) return;
    value = value_;
    _animate();
}

void MiniToggle::toggle() {
    value = !value;
    _animate();
    if (command) command(value);
}

void MiniToggle::_animate(int step, int total, std::optional<double> start_x) {
    _anim_job.cancel();
    if (step == 0) start_x = _current_x();
    const double target = _target_x();
    const double k = 1.0 - static_cast<double>(step + 1) / total;
    const double eased = 1.0 - k * k;
    _paint(*start_x + (target - *start_x) * eased);
    if (step < total - 1) {
        const double from = *start_x;
        _anim_job.start(16, [this, step, total, from] { _animate(step + 1, total, from); });
    }
}

void MiniToggle::_paint(double thumb_x) {
    canvas_item& t = edit(thumb);
    if (_thumb_img) {
        t.at = QPointF(thumb_x, pad);
    } else {
        t.path = round_rect(thumb_x, pad, thumb_x + thumb_w, pad + thumb_h, rounded(thumb_h) / 2.0);
    }
    _draw_dot(thumb_x, std::clamp((thumb_x - pad) / thumb_w, 0.0, 1.0));
}

void MiniToggle::_draw_dot(double thumb_x, double t) {
    const int cx = rounded(thumb_x + thumb_w / 2);
    const int cy = rounded(h / 2.0);
    dot_colour = glow_colour(t);
    if (std::optional<QImage> img = _render_glow(dot_colour)) {
        _dot_img = img;
        if (!dot) {
            canvas_item halo;
            halo.kind = item_kind::image;
            halo.anchor = image_anchor::center;
            dot = create(halo);
        }
        canvas_item& d = edit(*dot);
        d.at = QPointF(cx, cy);
        d.image = *img;
        return;
    }
    const std::string fill = format_colour({dot_colour[0], dot_colour[1], dot_colour[2]});
    const int r = std::max(2, rounded(3 * (h / 40.0)));
    if (!dot) {
        canvas_item plain;
        plain.kind = item_kind::oval;
        dot = create(plain);
    }
    canvas_item& d = edit(*dot);
    d.box = QRectF(QPointF(cx - r, cy - r), QPointF(cx + r, cy + r));
    d.fill = fill;
}

std::optional<QImage> MiniToggle::_render_glow(const rgb_triple& rgb) const {
    if (!imaging::image_library_available()) return std::nullopt;
    const double scale = h / 40.0;
    const int size = rounded(26 * scale);
    QImage img = imaging::transparent_image(size, size);
    const double centre = size / 2.0;
    const double glow_r = size * 0.3;
    {
        QPainter painter(&img);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(rgb[0], rgb[1], rgb[2], 255));
        painter.drawEllipse(QPointF(centre, centre), glow_r, glow_r);
    }
    img = imaging::gaussian_blur(img, size * 0.14);
    {
        const double core_r = size * 0.09;
        QPainter painter(&img);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 255));
        painter.drawEllipse(QPointF(centre, centre), core_r, core_r);
    }
    return img;
}

void MiniToggle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    run_command(this, "start/stop switch command", [this] { toggle(); });
}

}  // namespace launcher::widgets
