#pragma once
// The page card: a plain frame in BG_CARD that pages lay their content into, rounded by four
// corner images and completed by four 1 px border strips laid over it outside its layout and
// kept above its content.
// Without the image library it stays a plain square frame.
#include <array>

#include <QFrame>

class QLabel;

namespace launcher::widgets {

class Card : public QFrame {
    Q_OBJECT
public:
    explicit Card(QWidget* parent = nullptr);

    bool rounded() const { return corners_[0] != nullptr; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void place_overlays();
    void raise_overlays();

    std::array<QLabel*, 4> corners_{};  // top-left, top-right, bottom-left, bottom-right
    std::array<QFrame*, 4> strips_{};   // top, bottom, left, right
};

}  // namespace launcher::widgets
