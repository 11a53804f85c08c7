/*
 * Builds the developer page: a card with a portrait, the maker's name and e-mail and the product's
 * name, followed by an invite button when an invite is set. The card's background and portrait are
 * merged into one image, and the texts lie on it as separate canvas items. The page builder fills
 * in the card's address, item id and colours, which the card's mouse handlers then use for
 * hovering and for opening the mail link. The maker's details come from one function, which tests
 * can override.
 */
#include "pages/about_page.hpp"

#include <filesystem>
#include <optional>
#include <utility>

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "constants/fonts_and_sizes.hpp"
#include "constants/folder_layout.hpp"
#include "constants/palette.hpp"
#include "platform/process.hpp"
#include "rendering/card.hpp"
#include "rendering/colour.hpp"
#include "rendering/imaging.hpp"
#include "rendering/pictures.hpp"
#include "utilities/guard.hpp"
#include "widgets/rounded_button.hpp"
#include "window/torvanekbot.hpp"

namespace launcher {

std::string_view MAKER_NAME() { return QV_MAKER_NAME; }
std::string_view MAKER_EMAIL() { return QV_MAKER_EMAIL; }

namespace {

struct maker_values {
    std::string name, email, invite;
};

std::optional<maker_values>& maker_override() {
    static std::optional<maker_values> value;
    return value;
}

// An override replaces all three values together. An empty field in it therefore removes that part
// of the page and does not fall back to the built-in value.
maker_values maker() {
    if (maker_override()) return *maker_override();
    return {std::string(MAKER_NAME()), std::string(MAKER_EMAIL()), std::string(DISCORD_INVITE_URL())};
}

// The length is passed along because a string_view need not end in a null character.
QString text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

widgets::canvas_item text_item(const QString& content, QPointF at, const std::string& colour, const QFont& font) {
    widgets::canvas_item item;
    item.kind = widgets::item_kind::text;
    item.text = content;
    item.at = at;
    item.fill = colour;
    item.font = font;
    return item;
}

}  // namespace

namespace testing {
// The page reads these values once while it is built, so a change shows only on a page built
// afterwards.
void set_maker(std::string name, std::string email, std::string invite) {
    maker_override() = maker_values{std::move(name), std::move(email), std::move(invite)};
}
void reset_maker() { maker_override().reset(); }
}  // namespace testing

bool AboutCard::over_email(QPointF at) const {
    if (email.empty() || !has_item(email_id)) return false;
    const auto& line = item(email_id);
    const QFontMetricsF metrics(line.font);
    const double w = metrics.horizontalAdvance(line.text), h = metrics.height();
    return QRectF(line.at.x() - w / 2, line.at.y() - h / 2, w, h).contains(at);
}

void AboutCard::set_hover(bool hover) {
    // Mouse moves arrive in quick succession; only a real change touches the item and the cursor.
    if (hover == hover_) return;
    hover_ = hover;
    edit(email_id).fill = hover ? email_hover_colour : email_colour;
    setCursor(hover ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void AboutCard::mouseMoveEvent(QMouseEvent* event) { set_hover(over_email(event->position())); }

// No move event arrives once the pointer is outside the card, so without this the link would stay
// highlighted.
void AboutCard::leaveEvent(QEvent*) { set_hover(false); }

void AboutCard::mousePressEvent(QMouseEvent* event) {
    // Accepted for every button and position, so a press on the card does not travel on to the
    // parent widget.
    event->accept();
    if (event->button() != Qt::LeftButton || !over_email(event->position())) return;
    guarded("opening the e-mail link", [this] { platform::open_uri("mailto:" + email); });
}

QWidget* TorvanekBot::_build_about_page() {
    const auto& p = palette();
    auto* page = _empty_page();
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    page_header(page, QStringLiteral("المطور"), QStringLiteral("معلومات مطوّر TORVANEKBOT وطريقة التواصل"));

    const int card_w = ARK_CARD_SIZE.first, card_h = ARK_CARD_SIZE.second;
    auto* card = new AboutCard(page, card_w, card_h, p.BG_MAIN);
    card->setFixedSize(card_w, card_h);
    stack->addSpacing(10);
    stack->addWidget(card, 0, Qt::AlignHCenter);

    // Stays empty when the image library is unavailable; the card is then a plain bordered
    // rectangle, and the texts below are added in either case.
    std::optional<QImage> rendered;
    if (imaging::image_library_available()) rendered = _render_ark_card(card_w, card_h, p.BG_MAIN);
    if (rendered) {
        QImage picture = *rendered;
        const auto portrait = layout().DUDEZ_DIR / "assets" / "TORVANEK.PNG";
        if (std::filesystem::exists(portrait)) {
            // An undecodable picture: the card without it.
            guarded("reading the maker's picture", [&] {
                const QImage circle = _load_circular_image(portrait, 140, p.ARK_CARD_FILL);
                QPainter painter(&picture);
                // Source mode overwrites the whole 140 px square instead of blending it, corners
                // included, which is why the loader is given the card's fill colour. The square is
                // centred across the card and spans y 52 to 192, above the name at 228.
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.drawImage(QPoint((card_w - 140) / 2, 52), circle);
            });
        }
        // Kept before the texts are added, so this copy holds the background and portrait only.
        _credits_card = picture;
        widgets::canvas_item image;
        image.kind = widgets::item_kind::image;
        image.image = picture;
        card->create(image);
    } else {
        widgets::canvas_item box;
        box.kind = widgets::item_kind::rectangle;
        box.box = QRectF(QPointF(20, 20), QPointF(card_w - 20, card_h - 20));
        box.fill = p.ARK_CARD_FILL;
        box.outline = p.ARK_CARD_LINE;
        card->create(box);
    }
    const double cx = card_w / 2.0;
    const maker_values who = maker();
    if (!who.name.empty())
        card->create(text_item(text(who.name), {cx, 228}, p.ARK_CARD_TEXT, to_qfont({"Segoe UI Semibold", 17})));
    // Set before the e-mail item is created, since that item starts in email_colour and
    // set_hover() later switches between the two.
    card->email_colour = _blend(p.ARK_CARD_TEXT, p.ARK_CARD_FILL, 0.25);
    card->email_hover_colour = p.ARK_CARD_LINE;
    if (!who.email.empty()) {
        // The address and the item id go together: over_email() needs both before it reports a
        // hit.
        card->email = who.email;
        card->email_id = card->create(text_item(text(who.email), {cx, 264}, card->email_colour, to_qfont(FONT_LABEL)));
    }
    if (who.name.empty() && who.email.empty()) {
        // No maker set: the product's name stands in the name's place, not alone at the foot.
        card->create(text_item(QStringLiteral("TORVANEKBOT"), {cx, 228}, p.ARK_CARD_TEXT, to_qfont({"Segoe UI Semibold", 17})));
    } else {
        card->create(text_item(QStringLiteral("TORVANEKBOT"), {cx, 304}, _blend(p.ARK_CARD_TEXT, p.ARK_CARD_FILL, 0.5),
                               to_qfont({"Segoe UI", 9})));
    }

    if (!who.invite.empty()) {
        auto* join = new widgets::RoundedButton(
            page, QStringLiteral("انضم لسيرفرنا بالديسكورد"),
            [invite = who.invite] { platform::open_uri(invite); }, "#5865F2", "#4752C4", "white", 300, 42);
        stack->addSpacing(18);
        stack->addWidget(join, 0, Qt::AlignHCenter);
    }
    // Takes the remaining height, so the card and the button stay at the top.
    stack->addStretch(1);
    return page;
}

}  // namespace launcher
