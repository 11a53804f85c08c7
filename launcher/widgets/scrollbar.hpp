#pragma once
// The launcher's only scrollbar: a thin canvas with a rounded thumb and no track, hidden while
// the whole content is visible. The scrolled view reports its visible range to set(); the bar
// moves the view through command("moveto", fraction).
#include <functional>
#include <optional>
#include <string>

#include <QAbstractScrollArea>
#include <QString>

#include "widgets/canvas.hpp"

namespace launcher::widgets {

class DiscordScrollbar : public Canvas {
    Q_OBJECT
public:
    using move_command = std::function<void(const std::string& action, double fraction)>;

    explicit DiscordScrollbar(QWidget* parent, move_command command = nullptr, const std::string& bg = {},
                              int width = 10);

    // The first and last visible fractions; anything but a finite number throws
    // std::invalid_argument and stores nothing.
    void set(double lo, double hi);
    void set(const QString& lo, const QString& hi);

    void _redraw();
    void _set_thumb_color(const std::string& color);
    void _on_press(double y);
    void _on_drag(double y);

    move_command command;
    int w;
    double _lo = 0.0, _hi = 1.0;
    std::optional<int> thumb;
    double _drag_start_y = 0;
    double _drag_start_lo = 0.0;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

// Ties a scroll area (its own bars hidden) to the bar both ways: every value or range change
// reports lo = value / (maximum + page), hi = (value + page) / (maximum + page), at once; the
// bar's "moveto" f sets the value f * (maximum + page).
void attach_scrollbar(QAbstractScrollArea* area, DiscordScrollbar* bar);
// Scrolls by whole units of a tenth of the visible height, kept inside the range.
void scroll_units(QAbstractScrollArea* area, int units);

// The wheel over content (or over the area itself when content is null), and over each of its
// widgets that exist now, scrolls the area by whole notches; the area's own wheel scrolling is
// off. Partial deltas add up per call (a delta of the other sign drops them): every 120 is one
// unit. The event is not consumed, yet scrolls once however far it travels up bound parents.
// A second call over the same widgets replaces their handler.
void bind_mousewheel_scroll(QAbstractScrollArea* canvas, QWidget* content = nullptr);

}  // namespace launcher::widgets
