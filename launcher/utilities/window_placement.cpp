#include "utilities/window_placement.hpp"

#include <algorithm>

#include <QApplication>
#include <QWidget>

#include "common/numbers.hpp"
#include "platform/monitor_info.hpp"
#include "platform/window_style.hpp"

namespace launcher {

window_fit fit_to_work_area(const window_fit_input& in) {
    const int work_w = in.work.right - in.work.left - WORK_AREA_MARGIN;
    const int work_h = in.work.bottom - in.work.top - WORK_AREA_MARGIN;
    const int titlebar = std::max(0, in.titlebar);
    window_fit out;
    out.new_w = std::min(in.client_w, work_w);
    out.new_h = std::min(in.client_h, work_h - titlebar);
    out.new_x = std::min(std::max(in.outer_x, static_cast<int>(in.work.left)), static_cast<int>(in.work.right) - out.new_w);
    out.new_y = std::min(std::max(in.outer_y, static_cast<int>(in.work.top)),
                         static_cast<int>(in.work.bottom) - out.new_h - titlebar);
    out.min_w = in.min_w;
    out.min_h = in.min_h;
    if (out.new_w < in.min_w || out.new_h < in.min_h) {
        out.min_w = std::min(in.min_w, out.new_w);
        out.min_h = std::min(in.min_h, out.new_h);
    }
    return out;
}

void clamp_window_to_current_monitor(QWidget* root) {
    try {
        QApplication::processEvents();
        if (root == nullptr) return;
        const QRect outer = root->frameGeometry();
        const QRect client = root->geometry();
        const platform::HWND hwnd = platform::GetAncestor(static_cast<platform::HWND>(root->winId()), platform::GA_ROOT);
        const platform::HMONITOR monitor = platform::MonitorFromWindow(hwnd, platform::MONITOR_DEFAULTTONEAREST);
        if (monitor == 0) return;
        platform::MONITORINFO info;
        if (!platform::GetMonitorInfoW(monitor, &info)) return;
        window_fit_input in;
        in.work = info.rcWork;
        in.client_w = client.width();
        in.client_h = client.height();
        in.outer_x = outer.x();
        in.outer_y = outer.y();
        in.titlebar = client.y() - outer.y();
        in.min_w = root->minimumWidth();
        in.min_h = root->minimumHeight();
        const window_fit fit = fit_to_work_area(in);
        if (fit.min_w != in.min_w || fit.min_h != in.min_h) root->setMinimumSize(fit.min_w, fit.min_h);
        root->resize(fit.new_w, fit.new_h);
        root->move(fit.new_x, fit.new_y);  // a top-level window moves by its outer corner
    } catch (...) {
        // the next scheduled run starts afresh
    }
}

screen_point centred_position(int parent_x, int parent_y, int parent_w, int parent_h, int w, int h) {
    const auto x = parent_x + common::floor_div(static_cast<std::int64_t>(parent_w - w), std::int64_t{2});
    const auto y = parent_y + common::floor_div(static_cast<std::int64_t>(parent_h - h), std::int64_t{2});
    return {static_cast<int>(std::max<std::int64_t>(0, x)), static_cast<int>(std::max<std::int64_t>(0, y))};
}

void center_over(QWidget* dlg, QWidget* parent) {
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const QWidget* top = parent->window();
    const QRect client = top->geometry();
    // The size the dialog asks for: its natural size within its own bounds.
    QSize wanted = dlg->sizeHint();
    if (!wanted.isValid()) wanted = dlg->size();
    wanted = wanted.expandedTo(dlg->minimumSize()).boundedTo(dlg->maximumSize());
    const screen_point at = centred_position(client.x(), client.y(), client.width(), client.height(), wanted.width(),
                                             wanted.height());
    dlg->move(at.x, at.y);
}

}  // namespace launcher
