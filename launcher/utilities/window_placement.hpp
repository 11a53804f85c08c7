#pragma once
// Keeping windows where the user sees them: the main window fitted inside the work area of
// the monitor that holds it (only ever made smaller; its minimum size gives way), and a
// hidden dialog centred over its parent before it is shown.
#include "platform/types.hpp"

class QWidget;

namespace launcher {

inline constexpr int WORK_AREA_MARGIN = 20;

struct window_fit_input {
    platform::RECT work;  // the monitor's work area
    int client_w = 0, client_h = 0;
    int outer_x = 0, outer_y = 0;
    int titlebar = 0;  // outer top edge to client top; 0 for a borderless window
    int min_w = 0, min_h = 0;
};

struct window_fit {
    int new_w = 0, new_h = 0;
    int new_x = 0, new_y = 0;  // the outer top-left corner
    int min_w = 0, min_h = 0;  // the minimum size to set first
};

window_fit fit_to_work_area(const window_fit_input& in);

// Swallows every failure; without a monitor nothing changes.
void clamp_window_to_current_monitor(QWidget* root);

struct screen_point {
    int x = 0, y = 0;
};
// Centre of the parent's client area, floor-divided, never at a negative coordinate.
screen_point centred_position(int parent_x, int parent_y, int parent_w, int parent_h, int w, int h);
// Lets every failure reach the caller.
void center_over(QWidget* dlg, QWidget* parent);

}  // namespace launcher
