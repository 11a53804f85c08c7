#pragma once
// Whether the engine is alive at a glance: a scrolling heartbeat trace with a glowing dot at
// its leading end while running (frames 17 to 21 ms apart, drawn at random), a flat muted
// line while stopped.
#include <vector>

#include <QPointF>

#include "widgets/canvas.hpp"
#include "widgets/seams.hpp"

namespace launcher::widgets {

// The trace's offset in pixels at wave position x (negative is up).
double heartbeat_wave(double x);

class HeartbeatMonitor : public Canvas {
    Q_OBJECT
public:
    explicit HeartbeatMonitor(QWidget* parent, int width = 170, int height = 40);

    void start();
    void stop();

    static double _wave(double x) { return heartbeat_wave(x); }
    std::vector<QPointF> _points() const;
    void _draw_flat();
    void _tick();

    int w, h;
    double _phase = 0.0;
    bool _running = false;
    one_shot_timer _job;
    int line = 0, glow = 0, dot = 0;
};

}  // namespace launcher::widgets
