#pragma once
// Small pieces the settings, Discord and profile pages are laid out with: a vertical stack on
// a frame, labels in the palette's colours, and a label that answers clicks and the pointer.
#include <exception>
#include <functional>
#include <string>

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "constants/fonts_and_sizes.hpp"
#include "utilities/json_store.hpp"

namespace launcher::page_parts {

// The frame's vertical stack, made when it has none.
QVBoxLayout* stack_of(QWidget* frame);
// Takes every item out of the layout, destroying its widgets and nested layouts.
void empty_layout(QLayout* layout);
// The same for the frame's layout, when it has one.
void clear_frame(QWidget* frame);
// The widget's own background in the colour; its children stay see-through.
void fill(QWidget* widget, const std::string& bg);
// A frame filled with the colour and outlined 1 px in the outline colour (a search box's).
QFrame* outlined_frame(QWidget* parent, const QString& name, const std::string& bg, const std::string& outline);
// A frame filled with the colour, with a vertical stack of these margins.
QWidget* frame(QWidget* parent, const std::string& bg, int left = 0, int top = 0, int right = 0, int bottom = 0);
// A label in the colours and font, its text anchored at the right edge.
QLabel* label_with_font(QWidget* parent, const QString& text, const std::string& fg, const std::string& bg,
                        const QFont& font);
QLabel* label(QWidget* parent, const QString& text, const std::string& fg, const std::string& bg,
              const font_spec& font);
// A label wrapped at this width, every line right-justified.
QLabel* wrapped_label(QWidget* parent, const QString& text, const std::string& fg, const std::string& bg,
                      const font_spec& font, int wrap_width);
// Bold of a font_spec.
QFont bold(const font_spec& font);

// A label with a hand cursor that calls on_click on a left press and on_hover on entering and
// leaving.
class ClickLabel : public QLabel {
public:
    ClickLabel(QWidget* parent, const QString& text);
    std::function<void()> on_click;
    std::function<void(bool)> on_hover;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

// A frame that calls on_click on a left press, its plain child labels' presses included.
class ClickFrame : public QFrame {
public:
    explicit ClickFrame(QWidget* parent);
    std::function<void()> on_click;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The colour a label shows (its style sheet's "color"), for tests and re-colouring.
void set_label_colour(QLabel* label, const std::string& fg, const std::string& bg);

// The toasts and notes of a file that could not be read or written: a store's error as its
// path, isolated, and its reason in words; another error's message, isolated.
QString read_failure(const std::string& message);
QString read_failure(const std::exception& error);
QString write_failure(const std::exception& error);
// A store error's reason in words, its line and column among them.
QString store_problem_text(const json_store_error& error);

}  // namespace launcher::page_parts
