#pragma once
// A word-wrapped label that breaks its lines at the wrap width it is given but is a few pixels
// wider, on the left: Qt lays some right-to-left lines slightly wider than the width they were
// broken at, and a label exactly as wide as its wrap clips their left end.
#include <QLabel>

namespace launcher::widgets {

class WrappedLabel : public QLabel {
    Q_OBJECT
public:
    static constexpr int SLACK = 6;

    explicit WrappedLabel(const QString& text, QWidget* parent = nullptr);

    // Word wrap on, lines broken at wrap_width, the label fixed at wrap_width + SLACK wide;
    // gives the height that the wrapped text needs. Set the alignment first.
    int wrap_at(int wrap_width);

    // Wrapped: the height of the lines as paintEvent lays them out (an all-Latin last line
    // keeps its descenders); 0 for no text. Unwrapped: as a label.
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int paint_flags() const;
};

}  // namespace launcher::widgets
