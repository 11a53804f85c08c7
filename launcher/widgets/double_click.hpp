#pragma once
// A double click anywhere on a composite card runs one action: a handler on the widget and on
// each of its widgets that exist now (a second call replaces them). Only the widget under the
// pointer acts, so the action runs once, and a widget added later does not react.
#include <functional>

class QWidget;

namespace launcher::widgets {

void bind_double_click(QWidget* widget, std::function<void()> callback);

}  // namespace launcher::widgets
