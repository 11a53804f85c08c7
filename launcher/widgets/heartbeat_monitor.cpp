#include "widgets/heartbeat_monitor.hpp"

#include <cmath>
#include <numbers>

#include "common/numbers.hpp"
#include "constants/class_constants.hpp"
#include "constants/palette.hpp"

namespace launcher::widgets {
namespace {

constexpr int PERIOD = class_constants::HeartbeatMonitor::PERIOD;
constexpr const char* glow_fill = "#083116";

}  // namespace

double heartbeat_wave(double x) {
    const double t = common::floor_mod(x, static_cast<double>(PERIOD));
    constexpr double pi = std::numbers::pi;
    if (t < 14) return 0;
    if (t < 24) return -4 * std::sin((t - 14) / 10 * pi);
    if (t < 34) return 0;
    if (t < 37) return 3 * (t - 34) / 3;
    if (t < 40) return 3 - 38 * (t - 37) / 3;
    if (t < 43) return -35 + 45 * (t - 40) / 3;
    if (t < 47) return 10 - 22 * (t - 43) / 4;
    if (t < 51) return -12 + 12 * (t - 47) / 4;
    if (t < 60) return 0;
    if (t < 85) return -10 * std::sin((t - 60) / 25 * pi);
    return 0;
}

HeartbeatMonitor::HeartbeatMonitor(QWidget* parent, int width, int height)
    : Canvas(parent, width, height), w(width), h(height), _job(this, "heartbeat frame") {
    setFixedSize(w, h);
    const double mid = height / 2.0;
    canvas_item trace;
    trace.kind = item_kind::line;
    trace.points = {{0, mid}, {static_cast<double>(width), mid}};
    trace.fill = launcher::palette().TEXT_MUTED;
    trace.width = 2;
    line = create(trace);
    canvas_item halo;
    halo.kind = item_kind::oval;
    halo.box = QRectF(QPointF(width - 7, mid - 7), QPointF(width + 7, mid + 7));
    halo.fill = glow_fill;
    halo.hidden = true;
    glow = create(halo);
    canvas_item tip;
    tip.kind = item_kind::oval;
    tip.box = QRectF(QPointF(width - 3, mid - 3), QPointF(width + 3, mid + 3));
    tip.fill = launcher::palette().SUCCESS;
    tip.hidden = true;
    dot = create(tip);
    _draw_flat();
}

std::vector<QPointF> HeartbeatMonitor::_points() const {
    const double mid = h / 2.0;
    std::vector<QPointF> pts;
    for (int x = 0; x <= w; x += 2) pts.emplace_back(x, mid + _wave(x + _phase));
    return pts;
}

void HeartbeatMonitor::_draw_flat() {
    const double mid = h / 2.0;
    edit(line).points = {{0, mid}, {static_cast<double>(w), mid}};
}

void HeartbeatMonitor::_tick() {
    if (!_running) return;
    const std::vector<QPointF> pts = _points();
    edit(line).points = pts;
    const QPointF tip = pts.back();
    edit(glow).box = QRectF(tip - QPointF(7, 7), tip + QPointF(7, 7));
    edit(dot).box = QRectF(tip - QPointF(3, 3), tip + QPointF(3, 3));
    _phase = common::floor_mod(_phase + 3, static_cast<double>(PERIOD));
    _job.start(uniform_int(17, 21), [this] { _tick(); });
}

void HeartbeatMonitor::start() {
    if (_running) return;
    _running = true;
    edit(line).fill = launcher::palette().SUCCESS;
    edit(glow).hidden = false;
    edit(dot).hidden = false;
    _tick();
}

void HeartbeatMonitor::stop() {
    _running = false;
    _job.cancel();
    edit(line).fill = launcher::palette().TEXT_MUTED;
    edit(glow).hidden = true;
    edit(dot).hidden = true;
    _draw_flat();
}

}  // namespace launcher::widgets
