#pragma once
// The compact status card: a borderless card over the game showing the run time, the current
// and the next task with its countdown, the counters and a dot green while the engine runs,
// never activated, click-through and left out of screen capture; and above it a small
// controls window with the enlarge and stop buttons and the hotkey hint. It refreshes itself
// once a second, shown or hidden, and mirrors its task lines to a text file.
#include <optional>
#include <string>

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "widgets/seams.hpp"
#include "widgets/text_variable.hpp"

class QLabel;

namespace launcher {
class TorvanekBot;
}

namespace launcher::widgets {
class SmallArkButton;
}

namespace launcher::dialogs {

class CompactOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int W = 340;
    static constexpr int H = 184;
    static constexpr int PAD = 34;

    // Builds both windows hidden and runs the first refresh (which writes the mirror file).
    // Both windows go when app.root does; neither is owned by it natively, so minimising the
    // launcher leaves them be.
    explicit CompactOverlay(TorvanekBot& app);
    ~CompactOverlay() override;

    // The card's top-left corner at (x, y), the controls just above it; both made passive.
    void show_passive(int x, int y);
    // Hides the card, then the controls; the refresh goes on.
    void hide();
    // Always on top, never activated, out of capture, no taskbar button, then shown;
    // click_through lets the pointer through.
    static void _make_passive(QWidget* win, bool click_through);
    void _tick();

    TorvanekBot& app;
    std::optional<QImage> _card;
    QWidget* body = nullptr;
    QLabel* dot = nullptr;
    widgets::text_variable current_var;
    widgets::text_variable next_var;
    widgets::text_variable errors_var;
    QPointer<QWidget> controls;
    widgets::SmallArkButton* enlarge_button = nullptr;
    widgets::SmallArkButton* stop_button = nullptr;
    QLabel* hint = nullptr;
    std::optional<std::string> _mirrored;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    widgets::one_shot_timer refresh_;
};

}  // namespace launcher::dialogs
