// The industry page: what the megalabs and the replicator make, the visit interval, the two
// teleporters and the industry angles; and the polymer angle file's loading.
#include <QHBoxLayout>

#include "constants/default_tables.hpp"
#include "constants/palette.hpp"
#include "constants/settings_labels.hpp"
#include "pages/page_parts.hpp"
#include "pages/settings_store.hpp"
#include "utilities/json_store.hpp"
#include "utilities/text_direction.hpp"
#include "widgets/card_frame.hpp"
#include "widgets/rounded_entry.hpp"
#include "widgets/scrollbar.hpp"
#include "window/torvanekbot.hpp"

namespace launcher {

using common::json;
namespace parts = page_parts;
namespace rules = angle_rules;

namespace {

// Takes the first two elements as yaw and pitch and ignores later ones; a non-array or a shorter
// array throws, with the key at the head of the message. So [12.5, -30] gives the pair 12.5 and
// -30, while [12.5] under "megalab" throws "megalab: not a yaw/pitch pair".
std::pair<json, json> pair_values(const json& value, const char* key) {
    if (!value.is_array() || value.size() < 2) throw rules::invalid_value(std::string(key) + ": not a yaw/pitch pair");
    return {value[0], value[1]};
}

}  // namespace

// The dedis file is handed over as a callable, so it is read only if the rules ask for it, whereas
// the station yaw is worked out on each call. _card_industry_angles takes its rows from the object
// returned here.
json TorvanekBot::_load_polymer_angles() {
    const json content = load_json(profile_path("polymer_angles"), json::object());
    return rules::load_polymer_angles(
        content, [] { return load_json(profile_path("dedis"), json::array()); }, _current_station_yaw());
}

// Cards go into body_stack in the order they are built, so the order of the blocks below is the
// order on screen. The header and the footer are given the page itself, not the scrolled body.
QWidget* TorvanekBot::_build_industry_page() {
    const auto& p = palette();
    auto* page = _empty_page();
    page->setObjectName(QStringLiteral("industry_page"));
    // Called for its effect, the result being unused: a page that has no vertical stack yet gets
    // one with zero margins and spacing before the header goes in.
    parts::stack_of(page);
    page_header(page, QStringLiteral("الصناعة"), QStringLiteral("المخلاب والربلكيتور: وش ينصنع، كل كم يزورهم البوت، ووين يودع"));
    _save_footer(page);
    auto [canvas, body] = _scroll_area(page);
    auto* body_stack = parts::stack_of(body);

    // What the trip does, in four lines.
    auto* explain = new widgets::Card(body);
    auto* explain_inner = parts::frame(explain, p.BG_CARD, 20, 14, 20, 14);
    parts::stack_of(explain)->addWidget(explain_inner);
    for (const QString& line : {QStringLiteral("أي مفتاح تحت كافي وحده عشان البوت يزور المخلاب والربلكيتور، حتى لو Polymer مطفي."),
                               QStringLiteral("كل شي ينصنع 1000 دفعة وحدة والبوت ما ينتظر: بكل جهاز يسحب اللي خلص من الجولة اللي قبل، يحط 1000 جديدة ويكمل."),
                               QStringLiteral("اللاب: البوت يروح تلبورت lab، يفتح المخلاب اليسار ثم اليمين (يسحب اللي خلص ويصنع من جديد)، وبعدها يودع بالـ6 ديديات اللي قدامه."),
                               QStringLiteral("مسار الـElement: المخالب تصنع Element Shard ← ديديات اللاب ← الربلكيتور يصنع منها Element ← ديديات خلف الربلكيتور.")}) {
        // 740 is the width in pixels at which a line wraps. wrapped_label also settles the label's
        // height, which the right-aligned addWidget below would not ask for.
        auto* label = parts::wrapped_label(explain_inner, rtl(QStringLiteral("• ") + line), p.TEXT_SECONDARY, p.BG_CARD,
                                           {"Segoe UI", 10}, 740);
        auto* stack = parts::stack_of(explain_inner);
        // One pixel above and one below each label: neighbouring lines stand 2 px apart, and the
        // first starts 15 px down, 14 of margin and 1 of spacing.
        stack->addSpacing(1);
        // AlignAbsolute keeps the label at the physical right; without it Qt would mirror
        // AlignRight to the left in a right-to-left layout.
        stack->addWidget(label, 0, Qt::AlignRight | Qt::AlignAbsolute);
        stack->addSpacing(1);
    }
    body_stack->addWidget(explain);
    body_stack->addSpacing(10);

    // The visit interval.
    auto* timing = new widgets::Card(body);
    auto* timing_row = new QWidget(timing);
    parts::fill(timing_row, p.BG_CARD);
    auto* line = new QHBoxLayout(timing_row);
    line->setContentsMargins(20, 14, 20, 14);
    line->setSpacing(0);
    line->addWidget(parts::label(timing_row, QStringLiteral("⏱ توقيت زيارة الصناعة"), p.ACCENT, p.BG_CARD, {"Segoe UI Semibold", 12}));
    line->addSpacing(8);
    line->addWidget(parts::label(timing_row, rtl(QStringLiteral("(ثانية - مهمة مستقلة بتوقيتها الخاص)")), p.TEXT_MUTED, p.BG_CARD,
                                 {"Segoe UI", 9}));
    // The stretch takes the spare width, which holds the two labels at one end of the row and the
    // entry at the other.
    line->addStretch(1);
    // The stored value comes first, then the default table's, then 2700 seconds (45 minutes) if
    // the table has no such key either. find() leaves settings untouched, so showing a default
    // does not store it.
    const auto delay = settings.find("industry_visit_delay");
    auto delay_var = widgets::make_text_variable(
        settings_rules::field_text(delay != settings.end() ? *delay : DEFAULT_SETTINGS().value("industry_visit_delay", json(2700))));
    // The registration and the entry below share one variable, so the text typed into the entry is
    // the text held under this key.
    _register_text_setting("industry_visit_delay", delay_var);
    line->addWidget(new widgets::RoundedEntry(timing_row, delay_var, 10, "center"));
    line->addSpacing(8);
    parts::stack_of(timing)->addWidget(timing_row);
    body_stack->addWidget(timing);
    body_stack->addSpacing(10);

    // The megalabs: a missing cement switch follows the polymer switch, in memory.
    QWidget* megalab = _ang_card(body, QStringLiteral("🧪"), QStringLiteral("المخلاب (Megalab)"));
    // This runs before the cement row is built. With no cement key, a true polymer_enabled gives
    // true, and a false or absent one gives false; a cement value already present is kept, even
    // false. Once the key exists, later changes to the polymer switch no longer carry over.
    if (!settings.contains("industry_cement_enabled")) {
        // contains() is tested first because operator[] on a non-const json object would insert a
        // null polymer_enabled when the key is absent.
        settings["industry_cement_enabled"] = settings.contains("polymer_enabled") && truthy(settings["polymer_enabled"]);
    }
    _toggle_row(megalab, QStringLiteral("🪨"), QStringLiteral("Cementing Paste"), "industry_cement_enabled",
                QStringLiteral("1000 كل جولة بكل مخلاب ← ديديات اللاب"));
    _toggle_row(megalab, QStringLiteral("🔹"), QStringLiteral("Element Shard"), "industry_element_shard_enabled",
                QStringLiteral("1000 كل جولة بكل مخلاب ← ديديات اللاب"));
    QWidget* replicator = _ang_card(body, QStringLiteral("⚙"), QStringLiteral("الربلكيتور (Tek Replicator)"));
    _toggle_row(replicator, QStringLiteral("🧪"), QStringLiteral("Polymer"), "polymer_enabled",
                QStringLiteral("1000 كل جولة (من Cementing Paste و Obsidian) ← 3 ديديات يسار الربلكيتور"));
    _toggle_row(replicator, QStringLiteral("🔷"), QStringLiteral("Element"), "industry_element_enabled",
                QStringLiteral("من ديديات الـShard (100 Shard لكل Element) ← الصف التحتي خلف الربلكيتور"));
    _toggle_row(replicator, QStringLiteral("🔌"), QStringLiteral("Electronics"), "industry_electronics_enabled",
                QStringLiteral("1000 كل جولة ← الصف الفوقي خلف الربلكيتور"));
    _toggle_row(replicator, QStringLiteral("🧱"), QStringLiteral("Tek Ceiling"), "industry_tek_ceiling_enabled",
                QStringLiteral("1000 كل جولة (آخر شي بالطابور) ← 3 ديديات يمين الربلكيتور"));
    _build_settings_group_card(body, QStringLiteral("📍 تلبورتات الصناعة"),
                               std::vector<std::string_view>(INDUSTRY_TELEPORTER_KEYS.begin(), INDUSTRY_TELEPORTER_KEYS.end()));
    _ccc_tip(body);
    _card_industry_angles(body);
    widgets::bind_mousewheel_scroll(canvas, body);
    return page;
}

// The card's content is made by the lambda given to _angle_card_in_holder. Each run of it loads
// the angles again and replaces the row variables, so those always belong to the rows built last.
void TorvanekBot::_card_industry_angles(QWidget* body) {
    const QString title = QStringLiteral("زوايا الصناعة");
    // title is captured by value, so the lambda does not depend on this function's local still
    // being alive when it runs.
    _angle_card_in_holder(body, {8}, QStringLiteral("🎯"), title, [this, title](QWidget* holder) {
        // data is const, so operator[] cannot add a missing key: the loaded object must hold each
        // key read below.
        const json data = _load_polymer_angles();
        // Both pairs are taken before the card is made, so a malformed one throws without leaving
        // a half-built card in the holder.
        const auto left = pair_values(data["megalab_left"], "megalab_left");
        const auto right = pair_values(data["megalab"], "megalab");
        QWidget* card = _ang_card(holder, QStringLiteral("🎯"), title);
        _ang_note(card, QStringLiteral("أي صف تخليه (0 0) يتجاهله البوت تلقائياً بدل ما يروح له غلط"));
        megalab_left_angle_var = _ang_paired_row(card, QStringLiteral("المخلاب اليسار (أول)"), left.first, left.second);
        // The plain "megalab" key is the right-hand megalab, visited second; only the left one has
        // its side in its key.
        polymer_megalab_angle_var = _ang_paired_row(card, QStringLiteral("المخلاب اليمين (ثاني)"), right.first, right.second);
        lab_stack_row_vars = _build_y_trap_group_rows(card, QStringLiteral("ديديات اللاب (6 قدام - الإسمنت والشارد)"), data["lab_dedi_stack"]);
        polymer_stack_row_vars = _build_y_trap_group_rows(card, QStringLiteral("ديديات Polymer (يسار الربلكيتور)"), data["polymer_dedi_stack"]);
        tek_ceiling_stack_row_vars =
            _build_y_trap_group_rows(card, QStringLiteral("ديديات Tek Ceiling (يمين الربلكيتور)"), data["tek_ceiling_dedi_stack"]);
        // One stack serves two products behind the replicator: the lower row takes Element and the
        // upper row Electronics.
        replicator_rear_stack_row_vars = _build_y_trap_group_rows(
            card, QStringLiteral("خلف الربلكيتور (تحت Element، فوق Electronics)"), data["replicator_rear_dedi_stack"]);
    });
}

}  // namespace launcher
