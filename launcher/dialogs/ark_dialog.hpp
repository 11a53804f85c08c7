#pragma once
// The game-styled modal dialog: a title, a wrapped message and a row of ArkButtons on the
// game's data card, in a borderless window whose shape is the card (see-through and
// click-through wherever the picture is ARK_HUD_OUTSIDE). Centred over its parent's window,
// on top, modal for the application and focused; dragged by the card's margin; Escape runs
// the caller's action. It records no answer: its subclasses do.
#include <functional>
#include <optional>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QString>
#include <QWidget>

#include "rendering/colour.hpp"
#include "widgets/seams.hpp"

namespace launcher::dialogs {

struct dialog_button {
    QString label;
    std::function<void()> command;
    bool danger = false;
};

class ArkDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int PAD = 40;

    ArkDialog(QWidget* parent, const QString& title, const QString& message, std::vector<dialog_button> buttons,
              std::function<void()> on_escape);

    // Hides at once and is destroyed by the event loop, so a button's handler can end it.
    void destroy_dialog();

    std::optional<QImage> _card;  // the card picture, when it was made
    QWidget* body = nullptr;
    QWidget* row = nullptr;
    std::vector<QWidget*> button_widgets;  // in list order: the first is the rightmost
    std::optional<QPoint> drag;            // the pointer's offset at the last press on the margin

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    std::function<void()> on_escape_;
    std::function<void()> on_return_;  // only the confirmation sets one

private:
    widgets::one_shot_timer raise_again_;
};

// A borderless window's shape: every pixel of its picture but those of exactly the key colour.
QRegion shape_of(const QImage& picture, rgb_colour key);

// Waits, handling events, until the widget is destroyed (by itself or with its parent).
void wait_until_destroyed(QWidget* widget);

}  // namespace launcher::dialogs
