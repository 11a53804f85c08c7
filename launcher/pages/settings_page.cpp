// The settings page: update, theme, base teleporters, tek bed, general options and uninstall.
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>

#include "constants/palette.hpp"
#include "constants/settings_labels.hpp"
#include "pages/page_parts.hpp"
#include "pages/settings_store.hpp"
#include "utilities/text_direction.hpp"
#include "widgets/card_frame.hpp"
#include "widgets/rounded_button.hpp"
#include "widgets/rounded_entry.hpp"
#include "widgets/scrollbar.hpp"
#include "window/torvanekbot.hpp"

namespace launcher {

namespace parts = page_parts;

namespace {

// The length is passed along because a string_view need not end in a zero byte.
QString text_of(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// Paints a miniature window in the theme's own colours: the panel as background, a bordered card
// on it, a long bar standing for text and a shorter one in the line colour. The colours come from
// the argument and not from palette(), so the tile of a theme that is not active still looks like
// that theme.
QPixmap theme_preview_picture(const settings_rules::theme_preview& colours) {
    const auto c = [](std::string_view hex) { return QColor(QString::fromUtf8(hex.data(), static_cast<qsizetype>(hex.size()))); };
    QPixmap picture(150, 64);
    picture.fill(c(colours.panel));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(c(colours.line), 1));
    painter.setBrush(c(colours.card));
    painter.drawRect(10, 10, 130, 44);
    // Without a pen the bars are exactly 3 px high; a pen left on would add an outline to each.
    painter.setPen(Qt::NoPen);
    painter.setBrush(c(colours.text));
    painter.drawRect(22, 23, 74, 3);
    painter.setBrush(c(colours.line));
    painter.drawRect(22, 37, 48, 3);
    return picture;
}

}  // namespace

// The order of the calls is the order of the cards from top to bottom. The mouse wheel is bound
// last, when the body already holds all its cards.
QWidget* TorvanekBot::_build_settings_page() {
    auto* page = _empty_page();
    parts::stack_of(page);
    page_header(page, QStringLiteral("الإعدادات"), QStringLiteral("أساسيات القاعدة: أسماء التلبورتات، سرير التك، والخيارات العامة"));
    _save_footer(page);
    auto [canvas, body] = _scroll_area(page);
    _build_update_card(body);
    _build_theme_card(body);
    _build_settings_group_card(body, QStringLiteral("📍 تلبورتات القاعدة"),
                               std::vector<std::string_view>(BASE_TELEPORTER_KEYS.begin(), BASE_TELEPORTER_KEYS.end()));
    _card_tek_bed(body);
    for (const auto& group : SETTINGS_GROUPS) {
        _build_settings_group_card(body, QStringLiteral("⚙ ") + text_of(group.title),
                                   std::vector<std::string_view>(group.keys.begin(), group.keys.end()));
    }
    _build_uninstall_card(body);
    widgets::bind_mousewheel_scroll(canvas, body);
    return page;
}

// Builds one clickable tile per entry of THEMES and marks the saved one with the accent outline.
// The tiles are kept in _theme_tiles by key, which is how _choose_theme finds them again to move
// the outline.
void TorvanekBot::_build_theme_card(QWidget* body) {
    const auto& p = palette();
    QWidget* inner = _ang_card(body, QStringLiteral("🎨"), QStringLiteral("المظهر"));
    _ang_note(inner, QStringLiteral("نفس التصميم بألوان مختلفة - يتطبق بعد إعادة تشغيل التطبيق"));
    auto* row = new QWidget(inner);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    // Drops the pointers of an earlier build of this page, so that _choose_theme does not reach
    // tiles that are gone.
    _theme_tiles.clear();
    // No stored theme counts as "dark"; a stored value that is not a string becomes "", which
    // selects no named theme. _choose_theme reads the key the same way, and the two must agree or
    // the marked tile would not be the one whose click does nothing.
    const auto saved_it = app_state.find("theme");
    const std::string saved =
        saved_it == app_state.end() ? "dark" : (saved_it->is_string() ? saved_it->get<std::string>() : std::string());
    for (const auto& theme : THEMES) {
        const std::string key(theme.key);
        auto* tile = new parts::ClickFrame(row);
        tile->setObjectName(QStringLiteral("theme_tile"));
        const QString outline = QString::fromStdString(key == saved ? p.ACCENT : p.BORDER);
        tile->setProperty("outline", outline);
        tile->setProperty("theme", QString::fromStdString(key));
        // The #theme_tile selector keeps the border on the tile itself; a bare rule would also
        // pass to the labels inside it.
        tile->setStyleSheet(QStringLiteral("#theme_tile { background: %1; border: 2px solid %2; }")
                                .arg(QString::fromStdString(p.BG_FIELD), outline));
        auto* stack = new QVBoxLayout(tile);
        stack->setContentsMargins(10, 10, 10, 8);
        stack->setSpacing(4);
        auto* preview = new QLabel(tile);
        preview->setObjectName(QStringLiteral("theme_preview"));
        preview->setPixmap(theme_preview_picture(settings_rules::preview_of(key)));
        // The same size as the painted picture, so it is shown unscaled and uncut.
        preview->setFixedSize(150, 64);
        preview->setCursor(Qt::PointingHandCursor);
        stack->addWidget(preview, 0, Qt::AlignHCenter);
        auto* name = parts::label(tile, text_of(theme.label), p.TEXT_PRIMARY, p.BG_FIELD, {"Segoe UI Semibold", 11});
        name->setAlignment(Qt::AlignCenter);
        name->setCursor(Qt::PointingHandCursor);
        stack->addWidget(name);
        auto* description = parts::label(tile, text_of(theme.description), p.TEXT_MUTED, p.BG_FIELD, {"Segoe UI", 9});
        description->setAlignment(Qt::AlignCenter);
        description->setCursor(Qt::PointingHandCursor);
        stack->addWidget(description);
        // The key is captured by value because the loop's copy is gone by the time of the click.
        tile->on_click = [this, key] { _choose_theme(key); };
        line->addWidget(tile);
        _theme_tiles[key] = tile;
    }
    line->addStretch(1);
    // In a right-to-left layout Qt mirrors AlignRight to the left; AlignAbsolute holds the row at
    // the physical right.
    parts::stack_of(inner)->addWidget(row, 0, Qt::AlignRight | Qt::AlignAbsolute);
}

void TorvanekBot::_build_uninstall_card(QWidget* body) {
    const auto& p = palette();
    QWidget* inner = _ang_card(body, QStringLiteral("🗑"), QStringLiteral("إلغاء تثبيت البرنامج"));
    _ang_note(inner, QStringLiteral("يشيل البرنامج من جهازك - وتختار إذا تبي تحتفظ بإعدادات البوت لتثبيت جديد"));
    // The button removes nothing by itself: uninstall_app first checks for the uninstaller and
    // asks what to do with the settings.
    auto* button = new widgets::RoundedButton(inner, QStringLiteral("إلغاء التثبيت"), [this] { uninstall_app(); }, p.DANGER,
                                              p.DANGER_HOVER, "white", 160);
    button->setObjectName(QStringLiteral("uninstall_button"));
    parts::stack_of(inner)->addSpacing(4);
    parts::stack_of(inner)->addWidget(button, 0, Qt::AlignRight | Qt::AlignAbsolute);
}

}  // namespace launcher
