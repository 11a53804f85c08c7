// What the configuration pages are made of: the scrolled body, the save footer, the switch
// row, the titled card with its notes, and the settings group card.
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>

#include "constants/default_tables.hpp"
#include "constants/palette.hpp"
#include "constants/settings_labels.hpp"
#include "pages/page_parts.hpp"
#include "pages/settings_store.hpp"
#include "rendering/imaging.hpp"
#include "utilities/guard.hpp"
#include "utilities/json_store.hpp"
#include "utilities/text_direction.hpp"
#include "widgets/card_frame.hpp"
#include "widgets/rounded_button.hpp"
#include "widgets/rounded_entry.hpp"
#include "widgets/scrollbar.hpp"
#include "widgets/toggle_switch.hpp"
#include "window/torvanekbot.hpp"

namespace launcher {

using common::json;
namespace parts = page_parts;

namespace {

// A string_view need not end in a zero byte, so the length is passed along with the pointer.
QString text_of(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// Name of the dynamic property that _save_footer sets on its frame and _scroll_area looks for. It
// is the one link between the two methods, so both must go on using this constant.
constexpr const char* FOOTER = "qv_save_footer";

}  // namespace

// Puts a scrolled canvas and its bar into the page's stack and returns the canvas with its body; a
// caller's content belongs in the body. It can run before or after _save_footer. With a stack of
// header and footer, the search below ends with at = 1, so the canvas goes in at index 1 and the
// footer moves to 2. Without a footer, at stays at the count and the canvas is appended.
std::pair<QAbstractScrollArea*, QWidget*> TorvanekBot::_scroll_area(QWidget* page) {
    const auto& p = palette();
    auto* stack = parts::stack_of(page);
    auto* outer = parts::frame(page, p.BG_MAIN);
    // The bar stands at the physical right whatever the layout direction.
    outer->setLayoutDirection(Qt::LeftToRight);
    // A widget holds one layout at a time, and Qt refuses a second while the first is there. The
    // frame's own layout has to go before the row can be installed; deleting a null pointer would
    // do nothing.
    delete outer->layout();
    auto* row = new QHBoxLayout(outer);
    row->setContentsMargins(32, 0, 32, 6);
    row->setSpacing(0);
    auto* canvas = new QScrollArea(outer);
    // Children inherit a direction set on their parent, so the canvas is given the application's
    // direction back. Without this the page content would follow the left-to-right row that only
    // serves to place the bar.
    canvas->setLayoutDirection(QApplication::layoutDirection());
    canvas->setFrameShape(QFrame::NoFrame);
    canvas->setWidgetResizable(true);  // the body is always as wide as the canvas
    canvas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A sheet here reaches the fields' line edits, which then take their colours from it.
    canvas->setStyleSheet(QStringLiteral("QScrollArea { background: %1; border: 0; }"
                                         " QLineEdit { background: %2; color: %3; border: 0; }")
                              .arg(QString::fromStdString(p.BG_MAIN), QString::fromStdString(p.BG_FIELD),
                                   QString::fromStdString(p.TEXT_PRIMARY)));
    auto* body = parts::frame(nullptr, p.BG_MAIN);
    body->setObjectName(QStringLiteral("page_body"));
    // The body is stretched to at least the viewport's height, so short content would otherwise be
    // spread over it instead of staying at the top.
    parts::stack_of(body)->setAlignment(Qt::AlignTop);
    // The body was made without a parent; from here the scroll area owns it and deletes it.
    canvas->setWidget(body);
    canvas->viewport()->setAutoFillBackground(false);
    auto* bar = new widgets::DiscordScrollbar(outer, nullptr, p.BG_MAIN);
    widgets::attach_scrollbar(canvas, bar);
    row->addWidget(canvas, 1);
    row->addWidget(bar);
    // Before the footer, which keeps the bottom edge.
    int at = stack->count();
    // Spacings in the stack are items without a widget, hence the null check. If several widgets
    // carried the footer property, the last one would decide the place.
    for (int i = 0; i < stack->count(); ++i) {
        if (auto* w = stack->itemAt(i)->widget(); w != nullptr && w->property(FOOTER).toBool()) at = i;
    }
    // The stretch of 1 gives the canvas the height that the header and footer leave over.
    stack->insertWidget(at, outer, 1);
    return {canvas, body};
}

// Adds a bottom strip with one save button. The frame is marked so that a canvas added later is
// inserted above it.
void TorvanekBot::_save_footer(QWidget* page, const QString& text, std::function<void()> command) {
    const auto& p = palette();
    auto* footer = parts::frame(page, p.BG_MAIN, 32, 6, 32, 18);
    footer->setProperty(FOOTER, true);
    // An empty std::function tests false, so a caller that passes no command gets save_everything.
    auto action = command ? std::move(command) : std::function<void()>([this] { save_everything(); });
    auto* button = new widgets::RoundedButton(footer, text, std::move(action), p.ACCENT, p.ACCENT_HOVER, "white", 200, 40,
                                              {"Segoe UI Semibold", 11}, 8, p.GRADIENT_END, p.GRADIENT_END_HOVER);
    // In a right-to-left layout Qt mirrors AlignRight to the left edge. AlignAbsolute switches the
    // mirroring off, which keeps the button at the physical right; the labels in this file use the
    // same pair of flags.
    parts::stack_of(footer)->addWidget(button, 0, Qt::AlignRight | Qt::AlignAbsolute);
    parts::stack_of(page)->addWidget(footer);
}

// Builds one switch with its title and description, and files it in setting_vars under its key.
// The two callbacks differ: command replaces the whole reaction to a flip, including the save,
// while on_change is an addition that runs after save_settings. If command is given, on_change is
// not called.
widgets::ToggleSwitch* TorvanekBot::_toggle_row(QWidget* parent, const QString& icon, const QString& title,
                                                const std::string& settings_key, const QString& desc,
                                                std::function<void(bool)> on_change,
                                                std::function<void(bool)> command) {
    const auto& p = palette();
    auto* row = new QWidget(parent);
    parts::fill(row, p.BG_CARD);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(14);
    // A null pointer here means that no value was found for the key; the switch then starts off
    // instead of failing.
    const json* start = settings_rules::stored_or_default(settings, settings_key);
    const bool on = start != nullptr && truthy(*start);
    // The save comes first, so on_change runs with the settings already saved, and an exception
    // from save_settings skips it. The callbacks are held by value because a flip happens long
    // after this method has returned.
    std::function<void(bool)> flip = command ? std::move(command) : [this, on_change](bool value) {
        save_settings();
        if (on_change) on_change(value);
    };
    auto* toggle = new widgets::ToggleSwitch(row, on, [flip](bool value) {
        guarded("flipping a settings switch", [&] { flip(value); });
    });
    auto* text_wrap = parts::frame(row, p.BG_CARD);
    auto* title_label =
        parts::label(text_wrap, rtl(icon + QStringLiteral(" ") + title), p.TEXT_PRIMARY, p.BG_CARD, {"Segoe UI Semibold", 11});
    auto* desc_label = parts::wrapped_label(text_wrap, rtl(desc), p.TEXT_MUTED, p.BG_CARD, {"Segoe UI", 9}, 620);
    parts::stack_of(text_wrap)->addWidget(title_label, 0, Qt::AlignRight | Qt::AlignAbsolute);
    parts::stack_of(text_wrap)->addWidget(desc_label, 0, Qt::AlignRight | Qt::AlignAbsolute);
    // Right to left: the switch at the right edge, the text block to its left.
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    line->addWidget(text_wrap, 1);
    parts::stack_of(parent)->addWidget(row);
    // Assigning replaces an earlier entry, so when a key is given a second switch the map points
    // to the newer one.
    setting_vars[settings_key] = toggle;
    return toggle;
}

// Appends a muted note and an 8 px gap to the frame's stack, so several notes appear in the order
// of the calls. The label is painted in the card colour and would stand out as a patch if its
// parent had another background.
void TorvanekBot::_ang_note(QWidget* parent_frame, const QString& text) {
    const auto& p = palette();
    auto* note = parts::wrapped_label(parent_frame, rtl(text), p.TEXT_MUTED, p.BG_CARD, {"Segoe UI", 9}, 560);
    note->setObjectName(QStringLiteral("card_note"));
    auto* stack = parts::stack_of(parent_frame);
    stack->addWidget(note, 0, Qt::AlignRight | Qt::AlignAbsolute);
    stack->addSpacing(8);
}

// Works like _ang_note but paints on BG_MAIN, so it belongs directly on the page body and not
// inside a card.
void TorvanekBot::_ccc_tip(QWidget* parent) {
    const auto& p = palette();
    auto* tip = parts::label(parent,
                             rtl(QStringLiteral("💡 تقدر تلصق سطر \"ccc\" كامل بأي خانة زاوية وبتاخذ الرقم الصح تلقائياً")),
                             p.TEXT_MUTED, p.BG_MAIN, {"Segoe UI", 9});
    tip->setObjectName(QStringLiteral("ccc_tip"));
    auto* stack = parts::stack_of(parent);
    stack->addWidget(tip, 0, Qt::AlignRight | Qt::AlignAbsolute);
    stack->addSpacing(8);
}

// Builds a card with one row per key, in the order given. The type of the default, not of the
// stored value, picks the control: a default of true gives a switch, a default of 1800 gives a
// text entry. A stored value of another type therefore does not change the kind of row. An empty
// key list gives a card with just its heading.
void TorvanekBot::_build_settings_group_card(QWidget* parent, const QString& group_title,
                                             const std::vector<std::string_view>& keys) {
    const auto& p = palette();
    const json& defaults = DEFAULT_SETTINGS();
    // Checks the whole list before any widget exists, so an unknown key throws without leaving a
    // half-built card on the page. The row loop relies on this: it calls at() and dereferences the
    // looked-up value without a check of its own.
    for (const auto key : keys) {
        if (!defaults.contains(std::string(key))) throw std::invalid_argument("no default for " + std::string(key));
    }
    auto* card = new widgets::Card(parent);
    auto* card_stack = parts::stack_of(card);
    auto* heading = parts::frame(card, p.BG_CARD, 20, 14, 20, 8);
    auto* title = parts::label(heading, rtl(group_title), p.ACCENT, p.BG_CARD, {"Segoe UI Semibold", 12});
    title->setObjectName(QStringLiteral("card_title"));
    parts::stack_of(heading)->addWidget(title, 0, Qt::AlignRight | Qt::AlignAbsolute);
    card_stack->addWidget(heading);
    auto* rows = parts::frame(card, p.BG_CARD, 20, 0, 20, 14);
    card_stack->addWidget(rows);
    auto* grid = parts::stack_of(rows);
    for (const auto key_view : keys) {
        const std::string key(key_view);
        const json& fallback = defaults.at(key);
        const json& value = *settings_rules::stored_or_default(settings, key);
        auto* row = new QWidget(rows);
        row->setObjectName(QStringLiteral("setting_row_") + QString::fromStdString(key));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 5, 0, 5);
        line->setSpacing(6);
        auto* name = parts::label(row, rtl(text_of(setting_label(key))), p.TEXT_PRIMARY, p.BG_CARD, FONT_LABEL);
        // The rows share one label font, so this gives their names one width and the controls line
        // up. With an average character of 7 px the column is 154 px wide.
        name->setFixedWidth(QFontMetrics(name->font()).averageCharWidth() * 22);
        line->addWidget(name);
        std::optional<std::filesystem::path> picture;
        // The table pairs a setting with a pointer to a member of the layout object, so the path
        // is read from the current layout while the card is being built. A key that is not in the
        // table leaves picture empty and gets no icon.
        for (const auto& [help_key, member] : SETTING_IMAGE_HELP) {
            if (help_key == key) picture = layout().*member;
        }
        std::error_code ec;
        // The error_code overload returns false instead of throwing when the path cannot be
        // examined. Such a picture is treated like one that does not exist, and the row simply has
        // no icon.
        if (picture && imaging::image_library_available() && std::filesystem::exists(*picture, ec)) {
            auto* icon = new parts::ClickLabel(row, QStringLiteral("🖼"));
            icon->setObjectName(QStringLiteral("picture_icon"));
            icon->setFont(to_qfont({"Segoe UI", 14}));
            parts::set_label_colour(icon, p.TEXT_MUTED, p.BG_CARD);
            // picture ends with this pass of the loop, while the click comes later, so the handler
            // needs its own copy.
            const auto path = *picture;
            icon->on_click = [this, path] { open_image_lightbox(path); };
            // The colours are asked of palette() on each hover, not taken from those in use when
            // the row was built.
            icon->on_hover = [icon](bool on) {
                parts::set_label_colour(icon, on ? palette().ACCENT : palette().TEXT_MUTED, palette().BG_CARD);
            };
            line->addWidget(icon);
        }
        if (fallback.is_boolean()) {
            auto* toggle = new widgets::ToggleSwitch(row, truthy(value), [this](bool) {
                guarded("flipping a settings switch", [this] { save_settings(); });
            });
            line->addWidget(toggle);
            // The stretch takes the spare width, so the switch stays beside its name. In a text
            // row the entry itself expands instead.
            line->addStretch(1);
            setting_vars[key] = toggle;
        } else {
            // The entry and the settings registration below share this one variable, so what is
            // typed is what the registration sees.
            auto var = widgets::make_text_variable(settings_rules::field_text(value));
            const bool teleporter =
                std::find(TELEPORTER_NAME_KEYS.begin(), TELEPORTER_NAME_KEYS.end(), key) != TELEPORTER_NAME_KEYS.end();
            if (teleporter) {
                auto* copy = new parts::ClickLabel(row, QStringLiteral("⧉"));
                copy->setObjectName(QStringLiteral("copy_icon"));
                copy->setFont(to_qfont({"Segoe UI", 13}));
                parts::set_label_colour(copy, p.TEXT_MUTED, p.BG_CARD);
                // A weak pointer keeps the icon from prolonging the variable's life. Once the
                // variable is gone, a click does nothing.
                const std::weak_ptr<widgets::TextVariable> held = var;
                copy->on_click = [this, held] {
                    const auto field = held.lock();
                    if (!field) return;
                    // Takes the text as it stands in the field, including an edit that has not
                    // been saved yet.
                    const QString copied = field->get();
                    QApplication::clipboard()->clear();
                    QApplication::clipboard()->setText(copied);
                    show_toast(QStringLiteral("تم نسخ \"") + copied + QStringLiteral("\""), "success");
                };
                copy->on_hover = [copy](bool on) {
                    parts::set_label_colour(copy, on ? palette().ACCENT : palette().TEXT_MUTED, palette().BG_CARD);
                };
                line->addWidget(copy);
            }
            auto* entry = new widgets::RoundedEntry(row, var, 20, "right",
                                                    key == "discord_api_key" ? QStringLiteral("*") : QString());
            entry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            line->addWidget(entry, 1);
            _register_text_setting(key, var);
        }
        grid->addWidget(row);
    }
    auto* outer = parts::stack_of(parent);
    outer->addWidget(card);
    outer->addSpacing(10);
}

}  // namespace launcher
