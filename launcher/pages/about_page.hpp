#pragma once
// The about page: the maker's data card (picture, name, e-mail link, product) and the button
// to the maker's Discord server.
#include <string>
#include <string_view>

#include "widgets/canvas.hpp"

namespace launcher {

// Settings of the build, empty when the build sets none. A part that is not set is left out:
// no blank line on the card, no link, no button that opens nothing.
std::string_view MAKER_NAME();
std::string_view MAKER_EMAIL();

namespace testing {
// Stands in for the build's maker and invitation until reset_maker().
void set_maker(std::string name, std::string email, std::string invite);
void reset_maker();
}  // namespace testing

// The card's canvas: the e-mail line is a link (hand cursor and its own colour under the
// pointer, a click opens it); the rest of the card takes no clicks.
class AboutCard : public widgets::Canvas {
    Q_OBJECT

public:
    AboutCard(QWidget* parent, int w, int h, const std::string& bg) : Canvas(parent, w, h, bg) { setMouseTracking(true); }
    int email_id = 0;
    std::string email_colour, email_hover_colour;
    std::string email;
    bool over_email(QPointF at) const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void set_hover(bool hover);
    bool hover_ = false;
};

}  // namespace launcher
