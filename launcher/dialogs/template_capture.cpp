/*
 * Turns mouse input on a fixed viewport into a view of the screenshot and a rectangle on it. The
 * canvas passes pointer events to the dialog, whose handlers change the scale, the view's origin
 * or the selection. Zooming and panning end in _render(), which clamps the origin, cuts out the
 * visible part, scales it and places the outline again. view_x, view_y and view_scale are the
 * state shared by both coordinate conversions, so a handler must leave the three consistent.
 * _save() rounds and clips the selection, calls the receiver and then closes the dialog.
 */
#include "dialogs/template_capture.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "common/numbers.hpp"
#include "constants/fonts_and_sizes.hpp"
#include "constants/palette.hpp"
#include "rendering/imaging.hpp"
#include "utilities/text_direction.hpp"
#include "widgets/canvas.hpp"
#include "widgets/ghost_button.hpp"
#include "widgets/rounded_button.hpp"

namespace launcher::dialogs {
namespace {

// Empty means the real screen is asked. The value lasts for the whole process, so a test that sets
// it has to clear it again.
std::optional<QSize>& screen_override() {
    static std::optional<QSize> size;
    return size;
}

// Called within the argument list of the base constructor, so a bad screenshot throws before the
// base is built; a check in the constructor body would come after it. It also keeps zero out of
// the divisions by orig_w and orig_h.
QWidget* checked_root(QWidget* root, const QImage& screenshot) {
    if (screenshot.isNull() || screenshot.width() < 1 || screenshot.height() < 1)
        throw std::invalid_argument("the screenshot is empty");
    return root;
}

// Tried in order: the override, the root's screen, the primary screen, then a fixed size when
// there is no screen at all.
QSize screen_size(QWidget* root) {
    if (screen_override()) return *screen_override();
    const QScreen* screen = root ? root->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(1920, 1080);
}

int rounded(double v) { return static_cast<int>(common::round_half_even_int(v)); }

QWidget* page_coloured(QWidget* widget) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, QColor(QString::fromStdString(launcher::palette().BG_MAIN)));
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
    return widget;
}

// The label starts with the variable's present text and follows it through the changed signal. As
// the label is the receiver, Qt drops the connection when it is destroyed, even if the variable
// lives on.
QLabel* muted_label(QWidget* parent, const widgets::text_variable& text, const std::string& colour) {
    auto* label = new QLabel(text->get(), parent);
    label->setFont(to_qfont(FONT_LABEL));
    page_coloured(label);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, QColor(QString::fromStdString(colour)));
    label->setPalette(colours);
    QObject::connect(text.get(), &widgets::TextVariable::changed, label, &QLabel::setText);
    return label;
}

// The viewport: every pointer event goes to the dialog.
class capture_canvas : public widgets::Canvas {
public:
    // The fixed size equals the dialog's vp_w and vp_h, so event positions can go into the
    // coordinate conversions unchanged.
    capture_canvas(QWidget* parent, int w, int h, TemplateCaptureDialog* dialog)
        : Canvas(parent, w, h, "#000000"), dialog_(dialog) {
        setFixedSize(w, h);
        setCursor(Qt::CrossCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) dialog_->_on_press(e->position());
        if (e->button() == Qt::RightButton) dialog_->_on_pan_press(e->position());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // A move event reports no single button; buttons() tells which are held. With both held,
        // both handlers run.
        if (e->buttons() & Qt::LeftButton) dialog_->_on_drag(e->position());
        if (e->buttons() & Qt::RightButton) dialog_->_on_pan_drag(e->position());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The right button needs no release step: pan moves are forwarded only while it is held,
        // and each new press overwrites the starting point.
        if (e->button() == Qt::LeftButton) dialog_->_on_release();
    }
    void wheelEvent(QWheelEvent* e) override { dialog_->_on_wheel(e->angleDelta().y(), e->position()); }

private:
    TemplateCaptureDialog* dialog_;
};

}  // namespace

TemplateCaptureDialog::TemplateCaptureDialog(QWidget* root, const QImage& screenshot, capture_receiver on_save_)
    : FramedDialog(checked_root(root, screenshot), QStringLiteral("التقط القالب")),
      on_save(std::move(on_save_)),
      orig_image(screenshot),
      orig_w(screenshot.width()),
      orig_h(screenshot.height()),
      size_var(widgets::make_text_variable(QStringLiteral("ما فيه تحديد بعد"))),
      zoom_var(widgets::make_text_variable()) {
    const palette_colours& p = launcher::palette();
    const QSize screen = screen_size(root);
    // The fixed maximum or a share of the screen, whichever is smaller: a 1920 x 1080 screen gives
    // 1100 x 700, a 1000 x 800 one gives 850 x 560.
    vp_w = std::min(VIEWPORT_W, static_cast<int>(screen.width() * 0.85));
    vp_h = std::min(VIEWPORT_H, static_cast<int>(screen.height() * 0.7));
    // The tighter axis decides, and the 1.0 keeps a small screenshot from being enlarged. For 1920
    // x 1080 in 1100 x 700 the ratios are about 0.573 and 0.648, so 0.573 is used. The casts
    // prevent integer division.
    fit_scale = std::min({static_cast<double>(vp_w) / orig_w, static_cast<double>(vp_h) / orig_h, 1.0});
    view_scale = fit_scale;
    // Needs the viewport size and view_scale, both set just above.
    _center_view();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* wrap = page_coloured(new QWidget(this));
    outer->addWidget(wrap);
    auto* column = new QVBoxLayout(wrap);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(0);
    auto* hint = new QLabel(QStringLiteral("اسحب بالزر الأيسر لرسم مربع حول القالب - سكرول الماوس للتكبير/التصغير، "
                                           "واسحب بالزر الأيمن للتحرك بالصورة"),
                            wrap);
    hint->setFont(to_qfont(FONT_LABEL));
    page_coloured(hint);
    QPalette hint_colours = hint->palette();
    hint_colours.setColor(QPalette::WindowText, QColor(QString::fromStdString(p.TEXT_SECONDARY)));
    hint->setPalette(hint_colours);
    hint->setWordWrap(true);
    hint->setMaximumWidth(vp_w);
    hint->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    column->addWidget(hint);
    column->addSpacing(10);
    // The 1 px ring around the viewport.
    auto* ring = new QWidget(wrap);
    QPalette ring_colours = ring->palette();
    ring_colours.setColor(QPalette::Window, QColor(QString::fromStdString(p.BORDER)));
    ring->setPalette(ring_colours);
    ring->setAutoFillBackground(true);
    auto* ring_layout = new QVBoxLayout(ring);
    ring_layout->setContentsMargins(1, 1, 1, 1);
    canvas = new capture_canvas(ring, vp_w, vp_h, this);
    ring_layout->addWidget(canvas);
    column->addWidget(ring, 0, Qt::AlignHCenter);

    QWidget* status_row = page_coloured(new QWidget(wrap));
    auto* status = new QHBoxLayout(status_row);
    status->setContentsMargins(0, 10, 0, 0);
    status->addWidget(muted_label(status_row, size_var, p.TEXT_MUTED));  // right (right to left)
    status->addStretch(1);
    status->addWidget(muted_label(status_row, zoom_var, p.TEXT_MUTED));  // left
    column->addWidget(status_row);

    QWidget* zoom_row = page_coloured(new QWidget(wrap));
    zoom_row->setLayoutDirection(Qt::LeftToRight);  // packed from the left: fit, +, −
    auto* zooms = new QHBoxLayout(zoom_row);
    zooms->setContentsMargins(0, 8, 0, 0);
    zooms->setSpacing(6);
    zoom_buttons[0] = widgets::ghost_button(zoom_row, QStringLiteral("ملء الإطار"), [this] { _zoom_fit(); }, 10);
    // The two factors are inverses, so one step in and one step out return to the same zoom unless
    // a limit cut one of them short.
    zoom_buttons[1] = widgets::ghost_button(zoom_row, QStringLiteral("+"), [this] { _zoom_step(1.3); }, 4);
    zoom_buttons[2] = widgets::ghost_button(zoom_row, QString(QChar(0x2212)), [this] { _zoom_step(1 / 1.3); }, 4);
    for (QWidget* b : zoom_buttons) zooms->addWidget(b);
    zooms->addStretch(1);
    column->addWidget(zoom_row);

    QWidget* btn_row = page_coloured(new QWidget(wrap));
    auto* buttons = new QHBoxLayout(btn_row);
    buttons->setContentsMargins(0, 16, 0, 0);
    buttons->setSpacing(8);
    save_button = new widgets::RoundedButton(btn_row, QStringLiteral("💾  حفظ القالب"), [this] { _save(); }, p.ACCENT,
                                             p.ACCENT_HOVER, "white", 160, 38, {"Segoe UI Semibold", 11}, 8,
                                             p.GRADIENT_END, p.GRADIENT_END_HOVER);
    cancel_button = new widgets::RoundedButton(btn_row, QStringLiteral("إلغاء"), [this] { destroy_dialog(); },
                                               p.GRAY_BTN, p.GRAY_BTN_HOVER, "white", 100, 38);
    buttons->addWidget(save_button);
    buttons->addWidget(cancel_button);
    buttons->addStretch(1);
    column->addWidget(btn_row);

    open_framed();
    // Needs the canvas and fills zoom_var, whose label has been empty until now.
    _render();
}

// view_x and view_y are the screenshot point at the canvas's top-left corner. With view_x 100 and
// scale 2, canvas x 50 is screenshot x 125; _orig_to_canvas() leads back by (125 - 100) * 2 = 50.
QPointF TemplateCaptureDialog::_canvas_to_orig(double cx, double cy) const {
    return {view_x + cx / view_scale, view_y + cy / view_scale};
}

QPointF TemplateCaptureDialog::_orig_to_canvas(double ox, double oy) const {
    return {(ox - view_x) * view_scale, (oy - view_y) * view_scale};
}

// Half of what does not fit is hidden on each side. An axis that fits entirely would give a
// negative origin and gets 0, so the picture starts at the left or top edge there.
void TemplateCaptureDialog::_center_view() {
    view_x = std::max(0.0, (orig_w - vp_w / view_scale) / 2);
    view_y = std::max(0.0, (orig_h - vp_h / view_scale) / 2);
}

// Keeps the viewport within the screenshot: 1920 px seen through 1100 at scale 2 shows 550, so
// view_x runs from 0 to 1370. When an axis fits entirely its maximum is 0 and it cannot be panned.
void TemplateCaptureDialog::_clamp_view() {
    const double max_x = std::max(0.0, orig_w - vp_w / view_scale);
    const double max_y = std::max(0.0, orig_h - vp_h / view_scale);
    view_x = std::min(std::max(0.0, view_x), max_x);
    view_y = std::min(std::max(0.0, view_y), max_y);
}

void TemplateCaptureDialog::_zoom_step(double factor, std::optional<QPointF> center) {
    const QPointF anchor = center.value_or(QPointF(vp_w / 2.0, vp_h / 2.0));
    // Taken before view_scale changes: this is the screenshot point that has to stay under the
    // anchor. From view_x 0 and scale 1, doubling at anchor x 200 gives view_x 200 - 200 / 2 =
    // 100, and (200 - 100) * 2 is 200 again. Near an edge the clamp in _render() may still shift
    // it.
    const QPointF under = _canvas_to_orig(anchor.x(), anchor.y());
    const double scale = std::min(MAX_SCALE, std::max(MIN_SCALE, view_scale * factor));
    // An exact comparison works here because at a limit the clamp returns the limit itself; a
    // further step in that direction then costs no redraw.
    if (scale == view_scale) return;
    view_scale = scale;
    view_x = under.x() - anchor.x() / scale;
    view_y = under.y() - anchor.y() / scale;
    _render();
}

void TemplateCaptureDialog::_zoom_fit() {
    view_scale = fit_scale;
    _center_view();
    _render();
}

// A whole notch or more is one step; smaller deltas add up to one per 120 (a delta of the
// other sign drops them), and 0 does nothing.
void TemplateCaptureDialog::_on_wheel(int delta, QPointF at) {
    if (delta == 0) return;
    if ((delta > 0) != (wheel_remainder_ > 0) && wheel_remainder_ != 0) wheel_remainder_ = 0;
    int steps = 0;
    if (std::abs(delta) >= 120) {
        steps = delta > 0 ? 1 : -1;
    } else {
        wheel_remainder_ += delta;
        // One step is enough: the remainder and the delta are both under 120 in size, so their sum
        // stays under 240. Three deltas of 50 make 150, which gives one step and leaves 30.
        if (std::abs(wheel_remainder_) >= 120) {
            steps = wheel_remainder_ > 0 ? 1 : -1;
            wheel_remainder_ -= steps * 120;
        }
    }
    if (steps != 0) _zoom_step(steps > 0 ? 1.15 : 1 / 1.15, at);
}

// Keeps the pointer's position together with the view's origin at that moment.
void TemplateCaptureDialog::_on_pan_press(QPointF at) { _pan_start = std::array{at.x(), at.y(), view_x, view_y}; }

void TemplateCaptureDialog::_on_pan_drag(QPointF at) {
    if (!_pan_start) return;
    const auto [sx, sy, svx, svy] = *_pan_start;
    // Worked out from the press, not from the previous move, so errors do not add up. The
    // pointer's path is divided by the scale and subtracted: 40 px to the right at scale 2 lowers
    // view_x by 20, and the picture follows the hand.
    view_x = svx - (at.x() - sx) / view_scale;
    view_y = svy - (at.y() - sy) / view_scale;
    _render();
}

void TemplateCaptureDialog::_render() {
    // Comes first because the crop below relies on an origin that is not negative.
    _clamp_view();
    ++renders;
    const double visible_w = vp_w / view_scale, visible_h = vp_h / view_scale;
    // Rounded outwards so that partly visible pixels at the edges are drawn too. With view_x 10.5,
    // scale 2 and a 1100 px viewport, columns 10 to 560 are cut, and the picture is placed at
    // canvas x -1. The upper bounds stop at the screenshot, since QImage::copy() fills anything
    // beyond it with blank pixels.
    const int left = static_cast<int>(std::floor(view_x)), top = static_cast<int>(std::floor(view_y));
    const int right = std::min(orig_w, static_cast<int>(std::ceil(view_x + visible_w)));
    const int bottom = std::min(orig_h, static_cast<int>(std::ceil(view_y + visible_h)));
    const QImage crop = orig_image.copy(left, top, right - left, bottom - top);
    // At least one pixel each way, as scaling to a zero size would give a null image.
    const int disp_w = std::max(1, rounded((right - left) * view_scale));
    const int disp_h = std::max(1, rounded((bottom - top) * view_scale));
    // From full size upwards pixels are simply repeated and keep hard edges; a reduced view goes
    // through the resampling filter.
    _photo = view_scale >= 1 ? crop.scaled(disp_w, disp_h, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                             : imaging::resize_lanczos(crop, disp_w, disp_h);
    const QPointF at = _orig_to_canvas(left, top);
    // The item is created on the first draw and edited afterwards, so redraws do not pile up
    // pictures on the canvas.
    if (!_image_item) {
        widgets::canvas_item shown;
        shown.kind = widgets::item_kind::image;
        _image_item = canvas->create(shown);
    }
    widgets::canvas_item& item = canvas->edit(*_image_item);
    item.image = _photo;
    item.at = at;
    zoom_var->set(QStringLiteral("التكبير: ") + ltr_run(QString::number(rounded(view_scale * 100)) + "%"));
    // The outline is in canvas coordinates and must be placed anew whenever the view changes.
    _redraw_selection_rect();
}

void TemplateCaptureDialog::_redraw_selection_rect() {
    if (_rect_id) canvas->erase(*_rect_id);
    // The id is cleared even when no new outline follows; otherwise the next call would erase an
    // item that is already gone.
    _rect_id.reset();
    if (!selection) return;
    const auto [x0, y0, x1, y1] = *selection;
    widgets::canvas_item outline;
    outline.kind = widgets::item_kind::rectangle;
    outline.box = QRectF(_orig_to_canvas(x0, y0), _orig_to_canvas(x1, y1));
    outline.outline = launcher::palette().ACCENT;
    outline.width = 2;
    _rect_id = canvas->create(outline);
}

// An earlier selection survives until the pointer moves, so a click without a drag leaves it in
// place.
void TemplateCaptureDialog::_on_press(QPointF at) { _drag_start_canvas = at; }

void TemplateCaptureDialog::_on_drag(QPointF at) {
    if (!_drag_start_canvas) return;
    const QPointF a = _canvas_to_orig(_drag_start_canvas->x(), _drag_start_canvas->y());
    const QPointF b = _canvas_to_orig(at.x(), at.y());
    // Sorted so that the drag may go in any direction: at scale 1 and origin 0, from (300, 200) to
    // (100, 50) gives 100, 50, 300, 200. The corners may lie outside the screenshot here; _save()
    // clips them.
    selection = std::array{std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
                           std::max(a.y(), b.y())};
    _redraw_selection_rect();
    const auto [x0, y0, x1, y1] = *selection;
    const QString size = QString::number(rounded(x1 - x0)) + QChar(0x00D7) + QString::number(rounded(y1 - y0));
    size_var->set(QStringLiteral("الحجم الفعلي: ") + ltr_run(size) + QStringLiteral(" بكسل"));
}

void TemplateCaptureDialog::_on_release() {
    _drag_start_canvas.reset();
    // The limit is in screenshot pixels, not canvas pixels: a 20 px wide drag is only 2 px at
    // scale 10 and is dropped, but 40 px at scale 0.5 and is kept.
    if (selection && ((*selection)[2] - (*selection)[0] < 3 || (*selection)[3] - (*selection)[1] < 3)) {
        selection.reset();
        _redraw_selection_rect();
        size_var->set(QStringLiteral("التحديد صغير جداً، حاول مرة ثانية"));
    }
}

void TemplateCaptureDialog::_save() {
    if (!selection) {
        size_var->set(QStringLiteral("ارسم مربع أول"));
        return;
    }
    const auto [x0, y0, x1, y1] = *selection;
    // The edges are rounded first and clipped after: x from -4.2 to 50.6 becomes 0 to 51, which is
    // 51 columns because the right edge is exclusive.
    const capture_box real_box{std::max(0, rounded(x0)), std::max(0, rounded(y0)), std::min(orig_w, rounded(x1)),
                               std::min(orig_h, rounded(y1))};
    // A selection beside the screenshot keeps no pixel once clipped: nothing to save.
    if (real_box[2] <= real_box[0] || real_box[3] <= real_box[1]) {
        selection.reset();
        _redraw_selection_rect();
        size_var->set(QStringLiteral("التحديد صغير جداً، حاول مرة ثانية"));
        return;
    }
    // Cut from the screenshot itself, not from the scaled _photo, so the zoom has no effect on the
    // result. The receiver gets a reference to this local image and must copy it to keep it past
    // the call.
    const QImage cropped = orig_image.copy(real_box[0], real_box[1], real_box[2] - real_box[0], real_box[3] - real_box[1]);
    // Without a receiver the dialog simply closes.
    if (on_save) on_save(cropped, real_box, orig_w, orig_h);  // a throwing receiver leaves the dialog open
    destroy_dialog();
}

namespace testing {
// Read only while a dialog is being constructed, so it must be set beforehand; an open dialog
// keeps its viewport.
void set_screen_size(std::optional<QSize> size) { screen_override() = size; }
}  // namespace testing

}  // namespace launcher::dialogs
