/*
 * Ties a thin drawn bar to a Qt scroll area and routes the wheel over the area's widgets. The
 * hidden QScrollBar holds the real position: its changes reach set() as fractions and redraw the
 * thumb, while presses and drags send "moveto" fractions that move the hidden bar, whose signal
 * then brings the thumb along. The wheel bindings move that same hidden bar through scroll_units,
 * so the thumb follows them by the same path.
 */
#include "widgets/scrollbar.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

#include "common/parse_float.hpp"
#include "constants/palette.hpp"
#include "rendering/shapes.hpp"
#include "utilities/guard.hpp"

namespace launcher::widgets {
namespace {

double finite_number(const QString& text) {
    const std::optional<double> value = common::parse_float(text.toStdString());
    if (!value || !std::isfinite(*value)) throw std::invalid_argument("not a number: \"" + text.toStdString() + "\"");
    return *value;
}

class resize_watch : public QObject {
public:
    resize_watch(QObject* owner, std::function<void()> report) : QObject(owner), report_(std::move(report)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // A filter sees the event before the widget has handled it, so the report is queued until
        // afterwards. This object is the context of the queued call, so deleting it drops the
        // call.
        if (event->type() == QEvent::Resize)
            QMetaObject::invokeMethod(this, [report = report_] { guarded("scrollbar report", report); }, Qt::QueuedConnection);
        return false;
    }

private:
    std::function<void()> report_;
};

}  // namespace

DiscordScrollbar::DiscordScrollbar(QWidget* parent, move_command command_, const std::string& bg, int width)
    : Canvas(parent, width, 0, bg), command(std::move(command_)), w(width) {
    setFixedWidth(width);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void DiscordScrollbar::set(double lo, double hi) {
    if (!std::isfinite(lo) || !std::isfinite(hi)) throw std::invalid_argument("scroll range is not finite");
    _lo = lo;
    _hi = hi;
    _redraw();
}

void DiscordScrollbar::set(const QString& lo, const QString& hi) {
    const double first = finite_number(lo);
    const double last = finite_number(hi);
    set(first, last);
}

void DiscordScrollbar::_redraw() {
    if (thumb) erase(*thumb);
    // Cleared before the early return, so an empty thumb means that nothing is drawn and
    // _set_thumb_color has nothing to edit.
    thumb.reset();
    const double h = height();
    // A span that misses 1 only by rounding still counts as the whole content.
    if (h <= 1 || _hi - _lo >= 0.999) return;
    double y1 = _lo * h, y2 = _hi * h;
    // A short thumb is stretched to 24 pixels about its middle and cut at the ends: height 400
    // with the range 0 to 0.02 gives 0 to 8, middle 4, so it is drawn from 0 to 16.
    if (y2 - y1 < 24) {
        const double mid = (y1 + y2) / 2;
        y1 = std::max(0.0, mid - 12.0);
        y2 = std::min(h, mid + 12.0);
    }
    canvas_item bar;
    bar.path = round_rect(2, y1 + 2, w - 2, y2 - 2, (w - 4) / 2.0);
    bar.fill = launcher::palette().SCROLLBAR_THUMB;
    thumb = create(bar);
}

void DiscordScrollbar::_set_thumb_color(const std::string& color) {
    if (thumb) edit(*thumb).fill = color;
}

void DiscordScrollbar::_on_press(double y) {
    const double h = height();
    const double y1 = _lo * h, y2 = _hi * h;
    // A bar without height has no track to press.
    if (h > 0 && (y < y1 || y > y2) && command) {
        // Centres the visible range on the press: at height 100 with the range 0 to 0.2, a press
        // at 70 asks for 0.7 - 0.1 = 0.6. The upper limit of 1 - span keeps the range from passing
        // the end.
        const double span = _hi - _lo;
        command("moveto", std::max(0.0, std::min(1.0 - span, y / h - span / 2)));
    }
    // Stored after the command, which on an attached bar has already changed _lo through set(); a
    // drag that follows must start from the new position.
    _drag_start_y = y;
    _drag_start_lo = _lo;
}

void DiscordScrollbar::_on_drag(double y) {
    const double h = height();
    if (h <= 0 || !command) return;
    const double span = _hi - _lo;
    // Measured from the press and not from the last move, so the rounding to whole scroll values
    // does not add up. At height 200, a start of 0.1 and 40 pixels down give 0.1 + 0.2 = 0.3.
    command("moveto", std::max(0.0, std::min(1.0 - span, _drag_start_lo + (y - _drag_start_y) / h)));
}

void DiscordScrollbar::resizeEvent(QResizeEvent* event) {
    Canvas::resizeEvent(event);
    _redraw();
}

void DiscordScrollbar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    guarded("scrollbar press", [&] { _on_press(event->position().y()); });
}

void DiscordScrollbar::mouseMoveEvent(QMouseEvent* event) {
    // A move event names no single button, so the held ones are tested.
    if (!(event->buttons() & Qt::LeftButton)) return;
    guarded("scrollbar drag", [&] { _on_drag(event->position().y()); });
}

void DiscordScrollbar::enterEvent(QEnterEvent*) { _set_thumb_color(launcher::palette().SCROLLBAR_THUMB_HOVER); }
void DiscordScrollbar::leaveEvent(QEvent*) { _set_thumb_color(launcher::palette().SCROLLBAR_THUMB); }

void attach_scrollbar(QAbstractScrollArea* area, DiscordScrollbar* bar) {
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar* scroll = area->verticalScrollBar();
    QPointer<DiscordScrollbar> target(bar);
    const auto report = [scroll, target] {
        if (!target) return;
        // The content is the range plus one page: a range of 0 to 600 with page 200 makes 800, and
        // value 300 reports 0.375 to 0.625.
        const double whole = static_cast<double>(scroll->maximum() - scroll->minimum()) + scroll->pageStep();
        // Avoids a division by zero; the full range hides the thumb.
        if (whole <= 0) {
            target->set(0.0, 1.0);
            return;
        }
        const double value = scroll->value() - scroll->minimum();
        target->set(value / whole, (value + scroll->pageStep()) / whole);
    };
    QObject::connect(scroll, &QScrollBar::valueChanged, bar, report, Qt::DirectConnection);
    QObject::connect(scroll, &QScrollBar::rangeChanged, bar, report, Qt::DirectConnection);
    // A resize may change only the page, which no signal tells: report once it is handled.
    auto* resized = new resize_watch(bar, report);
    area->installEventFilter(resized);
    area->viewport()->installEventFilter(resized);
    QPointer<QScrollBar> moved(scroll);
    // Replaces whatever command the bar was built with. The QPointer turns the command into a
    // no-op once the scroll area's bar is gone.
    bar->command = [moved](const std::string& action, double fraction) {
        if (!moved || action != "moveto") return;
        const double whole = static_cast<double>(moved->maximum() - moved->minimum()) + moved->pageStep();
        // The inverse of the report: 0.375 * 800 = 300. setValue itself keeps the result inside
        // the range.
        moved->setValue(moved->minimum() + static_cast<int>(std::lround(fraction * whole)));
    };
    // No signal comes until something changes, so the starting range is reported here.
    report();
}

void scroll_units(QAbstractScrollArea* area, int units) {
    QScrollBar* scroll = area->verticalScrollBar();
    // A page of 204 gives a unit of 20; at least 1, so a tiny page still moves.
    const int unit = std::max(1, static_cast<int>(std::lround(scroll->pageStep() / 10.0)));
    scroll->setValue(std::clamp(scroll->value() + units * unit, scroll->minimum(), scroll->maximum()));
}

namespace {

// One per call of bind_mousewheel_scroll: the area it scrolls and the partial notches so far.
struct wheel_handler {
    QPointer<QAbstractScrollArea> area;
    int remainder = 0;

    void wheel(int delta) {
        if ((delta > 0 && remainder < 0) || (delta < 0 && remainder > 0)) remainder = 0;
        const int sum = remainder + delta;
        // Three deltas of 50 reach 150 on the third, which is one notch with 30 left over.
        const int notches = sum / 120;  // toward zero: a partial notch waits for the rest
        remainder = sum - notches * 120;
        // A positive delta means the wheel turned away from the user, which must lower the value,
        // hence the minus.
        if (notches != 0 && area) scroll_units(area, -notches);
    }
};

constexpr const char* binding_name = "qv_wheel_binding";

class wheel_binding : public QObject {
public:
    wheel_binding(QWidget* widget, std::shared_ptr<wheel_handler> handler)
        : QObject(widget), widget_(widget), handler_(std::move(handler)) {
        setObjectName(binding_name);
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != widget_ || event->type() != QEvent::Wheel) return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Only the binding of the widget under the pointer acts: the copies Qt passes up to
        // bound parents scroll no more, and a widget bound by no call scrolls nothing.
        QWidget* under = widget_->childAt(wheel->position().toPoint());
        // childAt gives null when no child lies at the point, so this widget is then the one under
        // the pointer.
        if (!under || under == widget_) guarded("wheel scroll", [&] { handler_->wheel(wheel->angleDelta().y()); });
        return false;  // not consumed: the widget's own handling follows
    }

private:
    QWidget* widget_;
    // Shared by the whole tree of one call, so a partial turn carries on when the pointer crosses
    // to another widget.
    std::shared_ptr<wheel_handler> handler_;
};

// The area's own wheel scrolling is off; the event still travels on to the parents.
class native_wheel_off : public QObject {
public:
    explicit native_wheel_off(QWidget* widget) : QObject(widget) {
        setObjectName("qv_native_wheel_off");
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return false;
        event->ignore();
        return true;
    }
};

void bind_tree(QWidget* widget, const std::shared_ptr<wheel_handler>& handler) {
    // Copied because children() refers to the live list, which each delete changes. An old binding
    // left in place would scroll a second time.
    const QObjectList before = widget->children();
    for (QObject* child : before)
        if (child->objectName() == binding_name) delete child;
    new wheel_binding(widget, handler);
    const QObjectList children = widget->children();
    for (QObject* child : children)
        if (auto* w = qobject_cast<QWidget*>(child)) bind_tree(w, handler);
}

void turn_native_wheel_off(QWidget* widget) {
    // One filter per widget is enough, however often the area is bound.
    if (!widget->findChild<QObject*>("qv_native_wheel_off", Qt::FindDirectChildrenOnly)) new native_wheel_off(widget);
}

}  // namespace

void bind_mousewheel_scroll(QAbstractScrollArea* canvas, QWidget* content) {
    auto handler = std::make_shared<wheel_handler>();
    handler->area = canvas;
    // Must come before bind_tree: Qt runs the filter installed last first, and this one stops the
    // event. With a null content both sit on the area, and the binding has to see the wheel before
    // it is stopped.
    turn_native_wheel_off(canvas);
    turn_native_wheel_off(canvas->viewport());
    bind_tree(content ? content : canvas, handler);
}

}  // namespace launcher::widgets
