#pragma once
// A control's command from a press: guarded, and the control may be gone when it returns
// (a command may close the control's window).
#include <functional>
#include <string_view>

#include <QPointer>
#include <QWidget>

#include "utilities/guard.hpp"

namespace launcher::widgets {

// Runs work guarded; true when the widget still exists afterwards.
inline bool run_command(QWidget* widget, std::string_view what, const std::function<void()>& work) {
    QPointer<QWidget> alive(widget);
    guarded(what, work);
    return !alive.isNull();
}

}  // namespace launcher::widgets
