#pragma once
// The drop-down list of the forms and cards: a combo box whose arrow is a small triangle in the
// secondary text colour, in the accent colour while the pointer is over it. The window's style
// sheet colours the rest; a sheet cannot draw the triangle itself.
#include <QComboBox>

namespace launcher::widgets {

class ChoiceBox : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace launcher::widgets
