#pragma once
// The control page: the status card with its settings row, the statistics tiles, the tasks,
// resolutions and alerts cards and the technical log. The pieces here are the page's own
// building blocks; the builders and ticks are members of TorvanekBot (control_page.cpp,
// control_ticks.cpp).
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QLabel>
#include <QString>
#include <QTextEdit>
#include <QWidget>
#include <functional>

#include "widgets/text_variable.hpp"

class QVBoxLayout;

namespace launcher {

class TorvanekBot;

// A row whose children dock against its left or right edge in creation order: the first one
// docked right is the rightmost, the first docked left the leftmost, whatever the layout
// direction. Outer spacing is physical (left, right) in pixels; a hidden child and its spacing
// take no room. Each child keeps its own size, centred in the row's height.
class SideRow : public QWidget {
    Q_OBJECT

public:
    SideRow(QWidget* parent, const std::string& bg);
    void dock(QWidget* child, const std::string& side, int pad_left = 0, int pad_right = 0);
};

// A column of full-width strips, top down, each with physical outer spacing.
void stack_top(QVBoxLayout* column, QWidget* child, int pad_left, int pad_right, int pad_above, int pad_below);

// A frame painted in one palette colour.
QWidget* colour_frame(QWidget* parent, const std::string& colour);
// A label in a colour and font on its parent's background.
QLabel* plain_label(QWidget* parent, const QString& text, const std::string& colour, const QFont& font);
// A label that shows a text variable as it changes.
QLabel* bound_label(QWidget* parent, const widgets::text_variable& var, const std::string& colour, const QFont& font);
void set_label_colour(QLabel* label, const std::string& colour);
std::string label_colour(const QLabel* label);  // "#rrggbb"

// The technical log: an editable text whose inserted runs carry named tags; a tag gives its
// runs a text colour and/or its lines a physical justification (right-justified lines are laid
// out right to left). Tags made later win. Copied text leaves the display's direction marks out.
class LogText : public QTextEdit {
public:
    struct tag {
        std::string name;
        std::optional<std::string> colour;
        std::optional<std::string> justify;  // "left", "center", "right"
    };
    explicit LogText(QWidget* parent);

    void tag_configure(const std::string& name, std::optional<std::string> colour,
                       std::optional<std::string> justify = std::nullopt);
    const std::vector<tag>& tags() const { return tags_; }
    // Appends text (line breaks included) at the end with the tags named.
    void insert_end(const QString& text, const std::vector<std::string>& tag_names);

protected:
    QMimeData* createMimeDataFromSelection() const override;

private:
    std::vector<tag> tags_;
};

// The log card's canvas: paints its background picture and calls on_configure at every size
// change.
class LogCanvas : public QWidget {
public:
    LogCanvas(QWidget* parent, const std::string& bg);
    std::function<void()> on_configure;
    std::optional<QImage> picture;  // the background item; none before the first drawn one
    int picture_updates = 0;        // how many times the item's picture was replaced

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

inline constexpr int LOG_RADIUS = 14;
// The log field's rounded background at w x h: drawn at four times the size (radius 56 there)
// and reduced with Lanczos, BG_CARD around the corners and BG_FIELD inside.
QImage log_background(int w, int h, const std::string& card, const std::string& field);

// "HH:MM:SS" of whole seconds, the hours unbounded; nothing below 0.
QString format_uptime(long long seconds);
// The status dots' colour at pulse phase t.
std::string pulse_colour(double t);
// Non-overlapping occurrences of phrase in text.
int count_phrase(const std::string& text, const std::string& phrase);

// As a window goes: its brightness presses not yet begun are dropped, one under way is waited for.
void end_brightness_steps(const TorvanekBot* window);

namespace testing {
// No brightness step waits or runs.
bool brightness_idle();
// The steps of a window's presses that wait or run.
int brightness_steps_of(const void* window);
}  // namespace testing

inline constexpr const char* SUICIDE_PHRASE = "suicide done: char died from the implant";
inline constexpr const char* ROUND_PHRASE = "bot is now in the render pod rendering the station";

}  // namespace launcher
