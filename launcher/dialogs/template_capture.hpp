#pragma once
// Cutting a template out of a screenshot of the game: zoom and pan over it in a fixed
// viewport, drag a rectangle with the left button, save. The selection is kept in screenshot
// pixels, so it stays on the same pixels whatever the view; the receiver gets the cut at full
// resolution, its box and the screenshot's size.
#include <array>
#include <functional>
#include <optional>

#include <QImage>
#include <QPointF>
#include <QSize>

#include "dialogs/framed_dialog.hpp"
#include "widgets/text_variable.hpp"

namespace launcher::widgets {
class Canvas;
}

namespace launcher::dialogs {

using capture_box = std::array<int, 4>;  // left, top, right, bottom; right and bottom exclusive
using capture_receiver =
    std::function<void(const QImage& cropped, const capture_box& real_box, int orig_w, int orig_h)>;

class TemplateCaptureDialog : public FramedDialog {
    Q_OBJECT
public:
    static constexpr int VIEWPORT_W = 1100;
    static constexpr int VIEWPORT_H = 700;
    static constexpr double MIN_SCALE = 0.1;
    static constexpr double MAX_SCALE = 10.0;

    // An empty screenshot throws std::invalid_argument before any window exists.
    TemplateCaptureDialog(QWidget* root, const QImage& screenshot, capture_receiver on_save);

    QPointF _canvas_to_orig(double cx, double cy) const;
    QPointF _orig_to_canvas(double ox, double oy) const;
    void _center_view();
    void _clamp_view();
    void _zoom_step(double factor, std::optional<QPointF> center = std::nullopt);
    void _zoom_fit();
    void _on_wheel(int delta, QPointF at);
    void _on_pan_press(QPointF at);
    void _on_pan_drag(QPointF at);
    void _render();
    void _redraw_selection_rect();
    void _on_press(QPointF at);
    void _on_drag(QPointF at);
    void _on_release();
    void _save();

    capture_receiver on_save;
    QImage orig_image;
    int orig_w = 0, orig_h = 0;
    int vp_w = 0, vp_h = 0;
    double fit_scale = 1, view_scale = 1, view_x = 0, view_y = 0;
    std::optional<std::array<double, 4>> selection;
    std::optional<QPointF> _drag_start_canvas;
    std::optional<std::array<double, 4>> _pan_start;
    std::optional<int> _image_item, _rect_id;
    QImage _photo;
    int renders = 0;  // how many times the view was drawn
    widgets::Canvas* canvas = nullptr;
    widgets::text_variable size_var, zoom_var;
    QWidget* save_button = nullptr;
    QWidget* cancel_button = nullptr;
    std::array<QWidget*, 3> zoom_buttons{};  // fit, in, out

private:
    int wheel_remainder_ = 0;
};

namespace testing {
// The screen size the dialog sizes its viewport by; empty: the screen of its root.
void set_screen_size(std::optional<QSize> size);
}

}  // namespace launcher::dialogs
