// The Discord page: the Discord switch, the three channel names to copy, the token and the
// channel ids.
#include <algorithm>
#include <vector>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>

#include "constants/default_tables.hpp"
#include "constants/palette.hpp"
#include "constants/settings_labels.hpp"
#include "pages/page_parts.hpp"
#include "pages/settings_store.hpp"
#include "utilities/guard.hpp"
#include "utilities/text_direction.hpp"
#include "widgets/card_frame.hpp"
#include "widgets/ghost_button.hpp"
#include "widgets/rounded_entry.hpp"
#include "widgets/scrollbar.hpp"
#include "window/torvanekbot.hpp"

namespace launcher {

namespace parts = page_parts;

namespace {

// Builds the page that links the program to a Discord server: a header, a save footer and a
// scrolled body with three cards, for the switch, the channel names and the text fields. Each
// field starts from the stored setting, or its default if there is none, and hands its variable to
// _register_text_setting under the setting's key. The switch does not wait for the footer's
// button: its handler saves at once and warns if the engine is running. The channel name chips
// change no setting; they put their text on the clipboard.
QString text_of(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// The chips show these strings and copy them unchanged, so an edit here alters both what the user
// reads and what lands on the clipboard.
constexpr std::array<std::string_view, 3> CHANNEL_NAMES{"log_channel", "log_active", "log_wait"};

// A chip that copies its name: a click anywhere on it; the border and the icon light up while
// the pointer is over any of its parts.
class CopyChip : public QFrame {
public:
    // The labels are made before the layout takes them, and the resting look is applied last
    // through hover().
    CopyChip(QWidget* parent, const QString& name, std::function<void()> copy) : QFrame(parent), copy_(std::move(copy)) {
        // Qualified on purpose: inside a QWidget the bare name palette() finds Qt's own member
        // function, not the launcher's colours.
        const auto& p = launcher::palette();
        // The style sheet in hover() selects by this name, which keeps the border and background
        // on the chip itself and off its two labels. Rename one and the other must follow.
        setObjectName(QStringLiteral("copy_chip"));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_StyledBackground, true);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(10, 6, 10, 6);
        line->setSpacing(6);
        icon = parts::label(this, QStringLiteral("⧉"), p.TEXT_MUTED, p.BG_FIELD, {"Segoe UI", 10});
        name_label = parts::label_with_font(this, name, p.ACCENT, p.BG_FIELD, parts::bold({"Consolas", 10}));
        // Left to right inside the chip: the icon, then the name.
        setLayoutDirection(Qt::LeftToRight);
        line->addWidget(icon);
        line->addWidget(name_label);
        // Has to come after the icon is made, because hover() recolours it.
        hover(false);
    }
    // Sets both looks, resting and lit, so neither can leave a trace of the other. Only the border
    // and the icon change; the name keeps the accent colour it was made with.
    void hover(bool on) {
        const auto& p = launcher::palette();
        border = on ? p.ACCENT : p.BORDER;
        setStyleSheet(QStringLiteral("#copy_chip { background: %1; border: 1px solid %2; }")
                          .arg(QString::fromStdString(p.BG_FIELD), QString::fromStdString(border)));
        parts::set_label_colour(icon, on ? p.ACCENT : p.TEXT_MUTED, p.BG_FIELD);
    }
    // The border colour last applied by hover(), kept so that it can be read without parsing the
    // style sheet.
    std::string border;
    QLabel* icon = nullptr;
    QLabel* name_label = nullptr;

protected:
    // Acts on the press, not the release, and only for the left button. The callback runs inside
    // guarded, under the label given here.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) guarded("copying a channel name", copy_);
    }
    // Qt counts a widget as entered while the pointer is over its children, so moving from the
    // chip onto its icon or name sends no leave and the highlight holds.
    void enterEvent(QEnterEvent*) override { hover(true); }
    void leaveEvent(QEvent*) override { hover(false); }

private:
    std::function<void()> copy_;
};

}  // namespace

// Cards are stacked in reading order with 16 pixels between them. The settings are read while the
// page is being built, so they must be loaded before this is called.
QWidget* TorvanekBot::_build_discord_page() {
    const auto& p = palette();
    auto* page = _empty_page();
    parts::stack_of(page);
    page_header(page, QStringLiteral("الديسكورد"), QStringLiteral("اربط البوت بسيرفرك وحدد القنوات اللي يرسل فيها التحديثات"));
    _save_footer(page, QStringLiteral("💾  حفظ إعدادات الديسكورد"));
    auto [canvas, body] = _scroll_area(page);
    auto* body_stack = parts::stack_of(body);

    auto* switch_card = new widgets::Card(body);
    auto* switch_frame = parts::frame(switch_card, p.BG_CARD, 20, 12, 20, 12);
    parts::stack_of(switch_card)->addWidget(switch_frame);
    // The callback gets the new state, but the row is tied to its setting by the key
    // "discord_enabled".
    _toggle_row(switch_frame, QStringLiteral("🔗"), QStringLiteral("استخدام الديسكورد"), "discord_enabled",
                QStringLiteral("مفعّل: تشغّل البوت من الديسكورد (أمر start). مطفي: يبدأ البوت لحاله بدون ديسكورد. يسري من التشغيل الجاي."),
                nullptr, [this](bool enabled) { _on_discord_enabled_toggle(enabled); });
    body_stack->addWidget(switch_card);
    body_stack->addSpacing(16);

    auto* names_card = new widgets::Card(body);
    auto* names_stack = parts::stack_of(names_card);
    auto* head = new QWidget(names_card);
    parts::fill(head, p.BG_CARD);  // the rounded widgets take their corners' colour from here
    auto* head_line = new QHBoxLayout(head);
    head_line->setContentsMargins(20, 16, 20, 4);
    // The number 3 is part of the sentence and not taken from CHANNEL_NAMES: adding or removing a
    // name there means changing this text too.
    head_line->addWidget(parts::label(head, rtl(QStringLiteral("⚠ لازم تنشئ 3 قنوات نصية بسيرفرك بنفس الأسماء بالضبط")),
                                      p.WARNING, p.BG_CARD, {"Segoe UI Semibold", 12}));
    head_line->addStretch(1);
    auto* guide = widgets::ghost_button(head, QStringLiteral("؟ دليل الربط بالديسكورد"), [this] { show_discord_guide(); }, 22,
                                        {"Segoe UI", 10}, p.BG_CARD);
    guide->setObjectName(QStringLiteral("guide_button"));
    head_line->addWidget(guide);
    names_stack->addWidget(head);
    auto* chips = new QWidget(names_card);
    parts::fill(chips, p.BG_CARD);
    auto* chip_line = new QHBoxLayout(chips);
    chip_line->setContentsMargins(20, 0, 20, 6);
    chip_line->setSpacing(8);
    // _build_copy_chip looks up the layout of its parent, so chip_line has to be in place before
    // this loop. The stretch added afterwards keeps the chips together at one end.
    for (const auto name : CHANNEL_NAMES) _build_copy_chip(chips, text_of(name));
    chip_line->addStretch(1);
    names_stack->addWidget(chips);
    auto* explain_row = parts::frame(names_card, p.BG_CARD, 20, 0, 20, 16);
    auto* explain = parts::wrapped_label(
        explain_row,
        rtl(isolate_latin_runs(QStringLiteral(
            "البوت يتعرّف على القنوات عن طريق معرّفها (Channel ID) مو اسمها، لكن خلّي أسماء القنوات نفسها مطابقة لهذي بالضبط عشان تسهّل عليك تتذكر وش وظيفة كل وحدة. اضغط أي اسم عشان تنسخه."))),
        p.TEXT_SECONDARY, p.BG_CARD, FONT_LABEL, 760);
    // Qt swaps left and right alignment in a right-to-left layout. AlignAbsolute turns that off,
    // so the text stays at the physical right edge.
    parts::stack_of(explain_row)->addWidget(explain, 0, Qt::AlignRight | Qt::AlignAbsolute);
    names_stack->addWidget(explain_row);
    body_stack->addWidget(names_card);
    body_stack->addSpacing(16);

    auto* fields_card = new widgets::Card(body);
    auto* grid_frame = new QWidget(fields_card);
    parts::fill(grid_frame, p.BG_CARD);
    auto* grid = new QGridLayout(grid_frame);
    grid->setContentsMargins(20, 18, 20, 18);
    grid->setColumnStretch(1, 1);
    parts::stack_of(fields_card)->addWidget(grid_frame);
    int row_index = 0;
    // One width for every name, so the fields line up although the token's name has its own font.
    std::vector<QLabel*> names;
    int name_width = 0;
    for (const auto key_view : DISCORD_SETTINGS_KEYS) {
        const std::string key(key_view);
        const auto stored = settings.find(key);
        // A stored value wins, even a null one. Otherwise at() throws for a key without a default,
        // so every key in DISCORD_SETTINGS_KEYS needs an entry in DEFAULT_SETTINGS.
        const common::json value = stored != settings.end() ? *stored : DEFAULT_SETTINGS().at(key);
        auto* row = new QWidget(grid_frame);
        row->setObjectName(QStringLiteral("discord_row_") + QString::fromStdString(key));
        parts::fill(row, p.BG_CARD);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 7, 0, 7);
        line->setSpacing(10);
        // Sets the token's row apart in three ways: the font of its name, the masked entry and the
        // missing context menu.
        const bool token = key == "discord_api_key";
        auto* name = parts::label_with_font(row, rtl(text_of(setting_label(key))), p.TEXT_PRIMARY, p.BG_CARD,
                                            token ? to_qfont(FONT_LABEL) : parts::bold({"Consolas", 10}));
        const QFontMetrics metrics(name->font());
        // Keeps the widest need so far: at least 20 average characters, or the text plus 4 pixels.
        // With 7-pixel characters the floor is 140; a name measuring 150 raises the width to 154,
        // and a later one of 120 leaves it there.
        name_width = std::max({name_width, metrics.averageCharWidth() * 20, metrics.horizontalAdvance(name->text()) + 4});
        names.push_back(name);
        line->addWidget(name);
        auto var = widgets::make_text_variable(settings_rules::field_text(value));
        auto* entry = new widgets::RoundedEntry(row, var, 48, "right", token ? QStringLiteral("*") : QString());
        if (token) {
            // Masked and kept in the field: no copying it out, no menu that could.
            entry->entry->setContextMenuPolicy(Qt::NoContextMenu);
        }
        line->addWidget(entry);
        line->addStretch(1);
        // Each row spans both grid columns, so it is the fixed name width set after the loop that
        // lines the fields up, not the grid.
        grid->addWidget(row, row_index++, 0, 1, 2);
        // This is the variable the entry edits, so the registered setting and the visible field
        // share one text.
        _register_text_setting(key, var);
    }
    // Waits until the loop is over, since a later row can still raise the width.
    for (auto* name : names) name->setFixedWidth(name_width);
    body_stack->addWidget(fields_card);
    widgets::bind_mousewheel_scroll(canvas, body);
    return page;
}

// The callback holds its own copy of the text, because the reference passed in may be gone by the
// time of the click.
void TorvanekBot::_build_copy_chip(QWidget* parent, const QString& text) {
    auto* chip = new CopyChip(parent, text, [this, text] {
        QApplication::clipboard()->clear();
        QApplication::clipboard()->setText(text);
        show_toast(QStringLiteral("تم نسخ \"") + text + QStringLiteral("\""), "success");
    });
    // Without a QHBoxLayout on the parent the chip still exists as its child but is placed by no
    // layout.
    if (auto* line = qobject_cast<QHBoxLayout*>(parent->layout())) line->addWidget(chip);
}

// The new state is not needed here, as save_settings takes no argument. The save comes first, so
// the setting is already stored when the message says it applies from the next start.
void TorvanekBot::_on_discord_enabled_toggle(bool) {
    save_settings();
    if (_engine_is_running()) show_toast(QStringLiteral("يسري من تشغيل البوت الجاي - أوقفه وشغّله من جديد"), "warning");
}

}  // namespace launcher
