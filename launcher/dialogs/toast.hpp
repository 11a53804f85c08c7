#pragma once
// The short notice over the bottom-right corner of the main window: an icon, a coloured bar and
// one message in one of four kinds; on top, not focused, closed by its timer or by a click
// anywhere on it. Stacked toasts stand one above the other by their slot.
#include <optional>
#include <string>

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "widgets/seams.hpp"

namespace launcher::dialogs {

struct toast_slot {
    int x = 0, y = 0;
};
// The toast's top-left corner: 24 px inside the parent's bottom-right corner, slot n raised by
// n times its height plus 10; not clamped to the screen.
toast_slot toast_position(const QRect& parent, int w, int h, int stack_index);
// What stands in for a parent whose place cannot be read.
inline constexpr QRect TOAST_FALLBACK_PARENT{100, 100, 1240, 800};

class Toast : public QWidget {
    Q_OBJECT
public:
    // A kind not in the style table shows as "info".
    Toast(QWidget* parent, const QString& message, const std::string& kind = "info", int duration = 3200,
          int stack_index = 0);

    void _place(int stack_index);
    void _close();

    QPointer<QWidget> parent_window;
    QString icon;
    std::string colour;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    widgets::one_shot_timer close_timer_;
};

}  // namespace launcher::dialogs
