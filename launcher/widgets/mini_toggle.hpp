#pragma once
// The engine's start/stop switch: a dark pill track, a thumb half its inner width that slides
// in 12 frames 16 ms apart, and a glowing dot on the thumb whose colour follows the thumb from
// red (stopped) to green (running).
#include <array>
#include <functional>
#include <optional>

#include <QImage>

#include "widgets/canvas.hpp"
#include "widgets/seams.hpp"

namespace launcher::widgets {

using rgb_triple = std::array<int, 3>;

// The halo colour with the thumb at t (0 the off end, 1 the on end), halves to even.
rgb_triple glow_colour(double t);

class MiniToggle : public Canvas {
    Q_OBJECT
public:
    MiniToggle(QWidget* parent, bool value = false, std::function<void(bool)> command = nullptr, int width = 80,
               int height = 40);

    bool get() const { return value; }
    void set(bool value);
    void toggle();

    double _target_x() const;
    double _current_x() const;
    void _animate(int step = 0, int total = 12, std::optional<double> start_x = std::nullopt);
    void _paint(double thumb_x);
    void _draw_dot(double thumb_x, double t);
    // A new size x size dot image (size = round(26 h / 40)): halo, blur, then the white core.
    std::optional<QImage> _render_glow(const rgb_triple& rgb) const;

    bool value;
    std::function<void(bool)> command;
    int w, h;
    double pad, thumb_w, thumb_h;
    std::optional<QImage> _track_img, _thumb_img, _dot_img;
    int track = 0, thumb = 0;
    std::optional<int> dot;
    rgb_triple dot_colour{};
    one_shot_timer _anim_job;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace launcher::widgets
