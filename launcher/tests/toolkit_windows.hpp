#pragma once
// The fake desktop does not list the toolkit's windows: it learns where they are from the
// toolkit, so a window's monitor follows its frame as on a real desktop.
#include <optional>

#include <QWidget>

#include "platform/fake.hpp"

namespace launcher_test {

inline void place_toolkit_windows(platform::fake::desktop& desk) {
    desk.set_toolkit_window_rects([](platform::HWND hwnd) -> std::optional<platform::RECT> {
        const QWidget* w = QWidget::find(static_cast<WId>(hwnd));
        if (w == nullptr) return std::nullopt;
        const QRect frame = w->frameGeometry();
        return platform::RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
    });
}

}  // namespace launcher_test
