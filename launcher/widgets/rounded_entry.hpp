#pragma once
// The single-line text field: a real line edit inside a rounded body whose outline is ACCENT
// while the field has the focus and BORDER otherwise, redrawn at every size change.
#include <optional>
#include <string>

#include <QLineEdit>

#include "constants/fonts_and_sizes.hpp"
#include "widgets/canvas.hpp"
#include "widgets/text_variable.hpp"

namespace launcher::widgets {

class RoundedEntry : public Canvas {
    Q_OBJECT
public:
    // justify "left", "center" or "right" is a physical side, whatever the layout direction.
    // show: when not empty, every character is displayed as its first character. font, bg,
    // fg and height: empty (or 0) selects the default.
    RoundedEntry(QWidget* parent, text_variable textvariable = nullptr, int width = 20,
                 const std::string& justify = "right", const QString& show = {},
                 std::optional<font_spec> font = std::nullopt, const std::string& bg = {}, const std::string& fg = {},
                 int height = 0);

    void _redraw(const std::optional<std::string>& border_color = std::nullopt);

    const text_variable& variable() const { return textvariable_; }

    int _pad = 10;
    int _natural_w = 0;
    int _h = 0;
    std::string entry_bg;
    std::string text_colour;
    std::string _border_color;
    std::optional<int> _rect;
    QLineEdit* entry = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    text_variable textvariable_;
};

}  // namespace launcher::widgets
