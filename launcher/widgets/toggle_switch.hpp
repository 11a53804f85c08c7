#pragma once
// The on/off switch of boolean settings: a pill track (accent while on) and a round knob that
// slides in 8 frames 12 ms apart. get/set/toggle: set never runs the command.
#include <functional>
#include <optional>

#include <QImage>

#include "widgets/canvas.hpp"
#include "widgets/seams.hpp"

namespace launcher::widgets {

class ToggleSwitch : public Canvas {
    Q_OBJECT
public:
    ToggleSwitch(QWidget* parent, bool value = false, std::function<void(bool)> command = nullptr, int width = 46,
                 int height = 24);

    bool get() const { return value; }
    void set(bool value);
    void toggle();

    double _target_x() const;
    double _current_knob_x() const;
    void _animate(int step = 0, int total = 8, std::optional<double> start_x = std::nullopt);
    void _paint(double knob_x);

    bool value;
    std::function<void(bool)> command;
    int w, h;
    double knob_d, pad;
    std::optional<QImage> _track_off_img, _track_on_img;
    int track = 0, knob = 0;
    one_shot_timer _anim_job;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace launcher::widgets
