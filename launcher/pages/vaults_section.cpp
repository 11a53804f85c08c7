// The vault section of the deposit page: one card per record of the vaults profile file, each
// saving its own record; every operation writes the whole list and rebuilds the cards.
#include <QComboBox>
#include <QHBoxLayout>
#include <QLayout>

#include "common/paths.hpp"
#include "constants/palette.hpp"
#include "widgets/choice_box.hpp"
#include "pages/page_parts.hpp"
#include "pages/settings_store.hpp"
#include "utilities/json_store.hpp"
#include "utilities/text_direction.hpp"
#include "widgets/card_frame.hpp"
#include "widgets/ghost_button.hpp"
#include "widgets/rounded_button.hpp"
#include "widgets/rounded_entry.hpp"
#include "window/torvanekbot.hpp"

namespace launcher {

using common::json;
namespace parts = page_parts;
namespace rules = angle_rules;

namespace {

// Shows the vault records of the current profile file as editable cards and writes changes back as
// one list. vaults_data holds the records last read, and the vault_*_vars maps hold each card's
// field texts under the record's index, so an index is good only until the next rebuild. An
// operation checks its index and _vault_write_allowed, changes vaults_data, saves, and ends in
// refresh_vaults_section, which reads the file again and recreates cards and maps. Text typed into
// a card but not saved does not survive that rebuild.
const QString RIGHT = QStringLiteral("يمين");
// The two side texts are at once the entries of the box, the choices of the add dialog and the
// values handed to the rules, so a changed wording also changes what the rules receive.
const QString LEFT = QStringLiteral("يسار");

std::string text(const widgets::text_variable& var) { return var->get().toStdString(); }

}  // namespace

// Builds the fixed frame once: title, hint, toolbar and an empty list frame. Only the content of
// vaults_list_frame is replaced later, so that member must be set before the first refresh.
QWidget* TorvanekBot::_build_vaults_card(QWidget* parent) {
    _register_angle_reload();
    const auto& p = palette();
    auto* card = new widgets::Card(parent);
    card->setObjectName(QStringLiteral("vaults_card"));
    auto* outer = parts::stack_of(parent);
    outer->addWidget(card);
    outer->addSpacing(10);
    auto* inner = parts::frame(card, p.BG_CARD, 20, 14, 20, 14);
    parts::stack_of(card)->addWidget(inner);
    auto* stack = parts::stack_of(inner);
    auto* title = parts::label(inner, QStringLiteral("🔒 الفولت"), p.ACCENT, p.BG_CARD, {"Segoe UI Semibold", 12});
    title->setObjectName(QStringLiteral("card_title"));
    // AlignAbsolute keeps the title at the right edge even where the layout runs right to left and
    // Qt would mirror a plain AlignRight.
    stack->addWidget(title, 0, Qt::AlignRight | Qt::AlignAbsolute);
    stack->addSpacing(10);
    auto* hint = parts::wrapped_label(
        inner,
        rtl(QStringLiteral("على عكس دديات التخزين، الموارد هنا فعلية - البوت يبحث بالانفنتري عن كل كلمة بالقائمة (زي \"pump\") "
                           "وينقلها للفولت وحدة وحدة. زد أو احذف كلمات حسب اللي تبيه يروح لهذا الفولت.")),
        p.TEXT_SECONDARY, p.BG_CARD, {"Segoe UI", 10}, 720);
    stack->addWidget(hint, 0, Qt::AlignRight | Qt::AlignAbsolute);
    stack->addSpacing(10);
    auto* toolbar = new QWidget(inner);
    parts::fill(toolbar, p.BG_CARD);
    auto* tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(8);
    auto* add = new widgets::RoundedButton(toolbar, QStringLiteral("＋ إضافة فولت"), [this] { add_vault(); }, p.ACCENT,
                                           p.ACCENT_HOVER, "white", 140, 32, {"Segoe UI Semibold", 11}, 8, p.GRADIENT_END,
                                           p.GRADIENT_END_HOVER);
    add->setObjectName(QStringLiteral("add_vault"));
    tools->addWidget(add);
    // Reads the file again, so it also discards whatever was typed into the cards without saving.
    auto* refresh = widgets::ghost_button(toolbar, QStringLiteral("⟳ تحديث"), [this] { refresh_vaults_section(); }, 10);
    refresh->setObjectName(QStringLiteral("refresh_vaults"));
    tools->addWidget(refresh);
    tools->addStretch(1);
    stack->addWidget(toolbar);
    stack->addSpacing(10);
    vaults_list_frame = parts::frame(inner, p.BG_CARD);
    vaults_list_frame->setObjectName(QStringLiteral("vaults_list"));
    stack->addWidget(vaults_list_frame);
    refresh_vaults_section();
    return card;
}

// Builds one card and files its variables under the given index, which the button handlers capture
// too. Save, add and delete later find their record and fields by that number alone, so the card
// must be built from vaults_data[index].
void TorvanekBot::_build_vault_card(QWidget* parent, const json& vault, std::size_t index) {
    const auto& p = palette();
    auto* card = new widgets::Card(parent);
    // Every vault card and the parts inside it repeat the same object names, so a lookup by name
    // has to start from the right card.
    card->setObjectName(QStringLiteral("vault_card"));
    auto* outer = parts::stack_of(parent);
    outer->addWidget(card);
    outer->addSpacing(10);
    auto* stack = parts::stack_of(card);
    // Adds one row to the card and returns both the widget and its layout: the widget serves as
    // the parent for new controls, the layout takes them in order.
    const auto section = [&](int top, int bottom) {
        auto* frame = new QWidget(card);
        parts::fill(frame, p.BG_CARD);
        auto* line = new QHBoxLayout(frame);
        line->setContentsMargins(16, top, 16, bottom);
        line->setSpacing(0);
        stack->addWidget(frame);
        return std::pair{frame, line};
    };
    // A line one pixel high inside a holder with the same 16 pixel side margins as the sections,
    // so it ends where their content does.
    const auto divider = [&] {
        auto* holder = new QWidget(card);
        parts::fill(holder, p.BG_CARD);
        auto* line = new QHBoxLayout(holder);
        line->setContentsMargins(16, 0, 16, 0);
        auto* rule = new QWidget(holder);
        rule->setFixedHeight(1);
        parts::fill(rule, p.BORDER);
        line->addWidget(rule);
        stack->addWidget(holder);
    };

    auto [header, head] = section(14, 8);
    // A missing name, or one that is not a string, shows as an empty field instead of throwing.
    // save_vault refuses an empty name, so such a record must be given one before it can be saved.
    auto name = widgets::make_text_variable(QString::fromStdString(vault.is_object() && vault.contains("name") && vault["name"].is_string()
                                                                      ? vault["name"].get<std::string>()
                                                                      : std::string()));
    vault_name_vars[index] = name;
    head->addWidget(new widgets::RoundedEntry(header, name, 14, "right"));
    head->addSpacing(8);
    auto side = widgets::make_text_variable(QString::fromStdString(rules::vault_side_label(vault)));
    vault_side_vars[index] = side;
    auto* choice = new widgets::ChoiceBox(header);
    choice->setObjectName(QStringLiteral("vault_side"));
    choice->addItems({RIGHT, LEFT});
    choice->setEditable(false);
    // A box that is not editable selects the matching entry here, so the entries must already be
    // in it. It also runs before the signals are connected, so the initial choice triggers
    // nothing.
    choice->setCurrentText(side->get());
    // Room for about six characters plus 30 pixels: with an average width of 7 pixels the minimum
    // is 6 * 7 + 30 = 72.
    choice->setMinimumWidth(QFontMetrics(choice->font()).averageCharWidth() * 6 + 30);
    // The variable is the connection's context object, so Qt drops the connection when the
    // variable is destroyed and the captured raw pointer is not used after that.
    QObject::connect(choice, &QComboBox::currentTextChanged, side.get(), [raw = side.get()](const QString& t) { raw->set(t); });
    // The other direction of the link. It does not go round in circles: picking an entry sets the
    // variable, which selects the entry that is already current, and the box emits no signal for
    // an unchanged text.
    QObject::connect(side.get(), &widgets::TextVariable::changed, choice, [choice](const QString& t) { choice->setCurrentText(t); });
    head->addWidget(choice);
    head->addStretch(1);
    auto* remove = widgets::ghost_button(header, QStringLiteral("حذف الفولت"), [this, index] { delete_vault(index); }, 10,
                                         {"Segoe UI", 10}, p.BG_CARD);
    remove->setObjectName(QStringLiteral("delete_vault"));
    head->addWidget(remove);

    divider();
    auto [angle_row, angle_line] = section(10, 6);
    angle_line->addWidget(parts::label(angle_row, rtl(QStringLiteral("الزاوية (فاضية = لفة تلقائية بدون زاوية محفوظة):")),
                                       p.TEXT_SECONDARY, p.BG_CARD, {"Segoe UI", 10}));
    widgets::text_variable angle;
    const std::string shown_angle = rules::vault_angle_text(vault);
    // The reads of yaw and pitch need both keys, because operator[] on a const json object has no
    // fallback for a missing one. This branch therefore relies on vault_angle_text giving an empty
    // text for a record that lacks either.
    if (!shown_angle.empty()) {
        angle = _make_angle_var(vault["yaw"], vault["pitch"]);
    } else {
        // An empty angle is a valid state, as the label above says. The blank variable gets the
        // normalizing attached by hand so that an angle typed later is handled as well.
        angle = widgets::make_text_variable();
        _attach_angle_normalize(angle);
    }
    vault_angle_vars[index] = angle;
    angle_line->addSpacing(6);
    angle_line->addWidget(new widgets::RoundedEntry(angle_row, angle, 17, "center"));
    angle_line->addStretch(1);

    divider();
    auto* items_wrap = parts::frame(card, p.BG_CARD, 16, 10, 16, 6);
    stack->addWidget(items_wrap);
    auto* items = parts::stack_of(items_wrap);
    items->addWidget(parts::label(items_wrap, rtl(QStringLiteral("الموارد (كلمات بحث حية بالانفنتري):")), p.TEXT_SECONDARY,
                                  p.BG_CARD, {"Segoe UI", 10}),
                     0, Qt::AlignRight | Qt::AlignAbsolute);
    items->addSpacing(6);
    std::vector<widgets::text_variable> words;
    const auto stored = rules::vault_words(vault);
    // The loop position is both the row's place in the words vector and the number its delete
    // button passes on, so the rows must stay in stored order.
    for (std::size_t position = 0; position < stored.size(); ++position) {
        auto* row = new QWidget(items_wrap);
        row->setObjectName(QStringLiteral("vault_word"));
        parts::fill(row, p.BG_CARD);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        auto word = widgets::make_text_variable(QString::fromStdString(stored[position]));
        line->addWidget(new widgets::RoundedEntry(row, word, 20, "right"));
        line->addStretch(1);
        auto* drop = widgets::ghost_button(row, QStringLiteral("حذف"), [this, index, position] { delete_vault_item(index, position); },
                                           6, {"Segoe UI", 10}, p.BG_CARD);
        drop->setObjectName(QStringLiteral("delete_word"));
        line->addWidget(drop);
        items->addWidget(row);
        words.push_back(word);
    }
    if (stored.empty()) {
        auto* none = parts::label(items_wrap, QStringLiteral("ما فيه موارد بهذا الفولت بعد"), p.TEXT_MUTED, p.BG_CARD, FONT_LABEL);
        none->setAlignment(Qt::AlignCenter);
        items->addSpacing(6);
        items->addWidget(none);
        items->addSpacing(6);
    }
    // Stored even when there are no words. The sync then finds an empty set of rows for this card,
    // whereas a missing entry would make it return without doing anything.
    vault_item_vars[index] = words;

    auto [buttons, line] = section(6, 14);
    auto* add_word = new widgets::RoundedButton(buttons, QStringLiteral("＋ إضافة مورد"), [this, index] { add_vault_item(index); },
                                                p.ACCENT, p.ACCENT_HOVER, "white", 130, 32, {"Segoe UI Semibold", 11}, 8,
                                                p.GRADIENT_END, p.GRADIENT_END_HOVER);
    add_word->setObjectName(QStringLiteral("add_word"));
    line->addWidget(add_word);
    line->addSpacing(8);
    auto* save = new widgets::RoundedButton(buttons, QStringLiteral("💾 حفظ"), [this, index] { save_vault(index); }, p.ACCENT,
                                            p.ACCENT_HOVER, "white", 90, 32, {"Segoe UI Semibold", 11}, 8, p.GRADIENT_END,
                                            p.GRADIENT_END_HOVER);
    save->setObjectName(QStringLiteral("save_vault"));
    line->addWidget(save);
    line->addStretch(1);
}

// Reads and checks the file first and replaces the shared state only when everything passed. After
// a failure vaults_data and the maps keep their old content, but the frame is already cleared and
// _vaults_read_error blocks every write until a later read succeeds.
void TorvanekBot::refresh_vaults_section() {
    // Does nothing until the section has been built, so it can be called before the frame exists.
    if (!vaults_list_frame) return;
    parts::clear_frame(vaults_list_frame);
    std::filesystem::path path;
    json data;
    try {
        // Finding the path is inside the try as well, because it can fail with the same exception
        // as reading the file.
        path = profile_path("vaults");
        data = load_json(path, json::array());
        if (!data.is_array()) throw json_store_error(path, common::path_to_utf8(path) + ": not a list of vaults", store_problem::shape);
        // One bad record rejects the whole list: [{}, 5] is refused although its first element is
        // fine. Every save writes the full list back, so a list that is only partly understood is
        // not accepted for editing.
        for (const auto& record : data) {
            if (!record.is_object()) throw json_store_error(path, common::path_to_utf8(path) + ": a vault that is not an object",
                                                        store_problem::shape);
        }
    } catch (const json_store_error& e) {
        // Until a rebuild reads the file, nothing is written over it.
        _vaults_read_error = parts::read_failure(e);
        const auto& p = palette();
        auto* reason = parts::wrapped_label(vaults_list_frame, *_vaults_read_error, p.TEXT_MUTED, p.BG_CARD, FONT_LABEL, 700);
        reason->setObjectName(QStringLiteral("vaults_error"));
        parts::stack_of(vaults_list_frame)->addWidget(reason, 0, Qt::AlignRight | Qt::AlignAbsolute);
        // A world switch or a copy refills the page quietly; the section says why it is empty.
        if (!_in_angle_reload) show_toast(*_vaults_read_error, "error");
        return;
    }
    // Reached only after a good read, which lifts the write block. The path is kept together with
    // the data so that later writes go to the file these records came from.
    _vaults_read_error.reset();
    _vaults_path = path;
    vaults_data = std::move(data);
    // The maps are emptied before the cards are built. Going from three vaults to two would
    // otherwise leave the entry for index 2 behind, with no record to match it.
    vault_item_vars.clear();
    vault_angle_vars.clear();
    vault_name_vars.clear();
    vault_side_vars.clear();
    for (std::size_t i = 0; i < vaults_data.size(); ++i) _build_vault_card(vaults_list_frame, vaults_data[i], i);
    if (vaults_data.empty()) {
        const auto& p = palette();
        auto* none = parts::label(vaults_list_frame, QStringLiteral("ما فيه فولتات بالملف"), p.TEXT_MUTED, p.BG_CARD, FONT_LABEL);
        none->setObjectName(QStringLiteral("no_vaults"));
        auto* stack = parts::stack_of(vaults_list_frame);
        stack->addSpacing(20);
        stack->addWidget(none, 0, Qt::AlignHCenter);
        stack->addSpacing(20);
    }
}

// The gate in front of every change, and more than a plain test: it shows the reason for a
// refusal, or reloads the list when the world has changed. On false the caller must return at
// once, since the records and indexes it was working with may have been replaced.
bool TorvanekBot::_vault_write_allowed() {
    if (_vaults_read_error) {
        show_toast(*_vaults_read_error, "error");
        return false;
    }
    std::filesystem::path now;
    // The path is worked out afresh on each call, because the comparison below needs the profile
    // in force now and not the one at the last read.
    try {
        now = profile_path("vaults");
    } catch (const json_store_error& e) {
        show_toast(parts::read_failure(e), "error");
        return false;
    }
    if (now != _vaults_path) {
        // The stored world changed under the list: it is never written into the other world's file.
        _run_profile_reloads();
        return false;
    }
    return true;
}

// The shared ending for adding and deleting. It writes to the path the list was read from, which
// the callers have just compared with the current one through _vault_write_allowed.
void TorvanekBot::_write_vaults() {
    try {
        save_json(_vaults_path, vaults_data);
    } catch (const json_store_error& e) {
        show_toast(parts::write_failure(e),
                   "error");
    }
    // Runs after a failed write too. The list is then read back from the file, so the cards show
    // what is stored and not the change that could not be saved.
    refresh_vaults_section();
}

// Copies the words typed on one card into its record, leaving out the row numbered skipped if one
// is given. Name, side and angle are not touched here; save_vault is what takes those from the
// card.
void TorvanekBot::_sync_vault_items_from_widgets(std::size_t index, std::optional<std::size_t> skipped) {
    const auto it = vault_item_vars.find(index);
    // No fields are known for this index, so the stored words stay as they are instead of being
    // replaced by an empty list.
    if (it == vault_item_vars.end()) return;
    std::vector<std::string> rows;
    for (const auto& var : it->second) rows.push_back(text(var));
    if (index < vaults_data.size()) vaults_data[index]["items"] = rules::synced_words(rows, skipped);
}

// Checks name and angle before it changes vaults_data. A refused value therefore leaves the record
// alone and causes no rebuild, and the user can correct the text still standing in the card.
void TorvanekBot::save_vault(std::size_t index) {
    if (index >= vaults_data.size()) return;
    if (!_vault_write_allowed()) return;
    // Surrounding blanks are dropped, so "  Main " is saved as "Main" and a name of blanks alone
    // counts as empty.
    const std::string name = QString::fromStdString(text(vault_name_vars.at(index))).trimmed().toStdString();
    if (name.empty()) {
        show_toast(QStringLiteral("اسم الفولت لازم يكون معبى"), "error");
        return;
    }
    std::optional<rules::angle_pair> angle;
    try {
        // An empty field gives no angle and is accepted, while text that is not a valid pair
        // throws. That keeps "no saved angle" apart from a typing mistake.
        angle = _parse_optional_angle_pair(vault_angle_vars.at(index)->get());
    } catch (const rules::invalid_value&) {
        show_toast(QStringLiteral("زاوية الفولت لازم تكون صحيحة (yaw pitch) أو فاضية"), "error");
        return;
    }
    // The typed words go into the record first and are then read back through vault_words, so the
    // saved record gets them in the same form as the cards do when they are built.
    _sync_vault_items_from_widgets(index);
    const auto words = rules::vault_words(vaults_data[index]);
    vaults_data[index] = rules::saved_vault(vaults_data[index], name, text(vault_side_vars.at(index)), angle, words);
    try {
        // Saves here instead of through _write_vaults, which does not report whether the write
        // worked; the success message must appear only if it did.
        save_json(_vaults_path, vaults_data);
    } catch (const json_store_error& e) {
        show_toast(parts::write_failure(e),
                   "error");
        refresh_vaults_section();
        return;
    }
    show_toast(QStringLiteral("تم حفظ الفولت"), "success");
    refresh_vaults_section();
}

// The index is tested first, so a number past the end of the list returns quietly and neither
// shows a message nor starts a reload.
void TorvanekBot::add_vault_item(std::size_t index) {
    if (index >= vaults_data.size() || !_vault_write_allowed()) return;
    // Words edited on this card but not yet saved are taken over first, because the rebuild at the
    // end would lose them. The sync also sets "items" anew, so the line below appends to the
    // current rows.
    _sync_vault_items_from_widgets(index);
    // A placeholder word that is saved at once and comes back as an ordinary row, ready to be
    // overwritten.
    vaults_data[index]["items"].push_back("مورد جديد");
    _write_vaults();
}

void TorvanekBot::delete_vault_item(std::size_t index, std::size_t item_index) {
    if (index >= vaults_data.size() || !_vault_write_allowed()) return;
    if (!ask_confirm(QStringLiteral("تأكيد الحذف"), QStringLiteral("تحذف هذا المورد من الفولت؟"), QStringLiteral("حذف"), true)) {
        return;
    }
    // The sync does the deleting: it rebuilds the list from the fields without this row. With the
    // rows pump, ammo and metal and an item_index of 1, pump and metal remain, including any edits
    // made to them.
    _sync_vault_items_from_widgets(index, item_index);
    _write_vaults();
}

// Asks for a name and a side, then appends a new record. Whether writing is allowed is checked
// before the dialog, so nobody fills it in for nothing, and once more after it.
void TorvanekBot::add_vault() {
    if (!_vault_write_allowed()) return;
    // The keys "name" and "side" are matched again when the answer is read below, so both places
    // must change together. The suggested name is derived from the current number of vaults.
    const std::vector<dialogs::edit_field> fields{
        {"name", QStringLiteral("الاسم"), "text", json(rules::next_vault_name(vaults_data.size())), {}},
        {"side", QStringLiteral("الجهة"), "choice", json(RIGHT.toStdString()), {RIGHT, LEFT}},
    };
    const QString title = QStringLiteral("إضافة فولت جديد");
    // When ask_vault_edit is set it answers in place of the dialog, receiving the same title and
    // fields.
    const auto answer = ask_vault_edit ? ask_vault_edit(title, fields) : dialogs::ask_edit(root, title, fields);
    if (!answer) return;
    // The side starts as the right one and keeps that value if the answer carries no "side" entry.
    // The name starts empty, and an empty name ends the operation without adding anything.
    QString name, side = RIGHT;
    for (const auto& [key, value] : *answer) {
        if (key == "name") name = value;
        if (key == "side") side = value;
    }
    if (name.isEmpty()) return;
    // The world may have changed while the dialog was open.
    if (!_vault_write_allowed()) return;
    vaults_data.push_back(rules::new_vault(name.toStdString(), side.toStdString()));
    _write_vaults();
}

void TorvanekBot::delete_vault(std::size_t index) {
    if (index >= vaults_data.size() || !_vault_write_allowed()) return;
    const json& record = vaults_data[index];
    // The name is only for the question. A record without a usable name can still be deleted; the
    // question then simply shows none.
    const QString name = record.contains("name") && record["name"].is_string() ? QString::fromStdString(record["name"].get<std::string>())
                                                                              : QString();
    if (!ask_confirm(QStringLiteral("تأكيد الحذف"), QStringLiteral("تحذف الفولت ") + name + QStringLiteral(" بكل موارده؟"),
                     QStringLiteral("حذف"), true)) {
        return;
    }
    // Erasing moves every later record down by one: with three vaults, deleting index 0 turns the
    // old 1 into 0, while the cards on screen still hold the old numbers. The rebuild in
    // _write_vaults must follow at once to bring them back in line.
    vaults_data.erase(vaults_data.begin() + static_cast<std::ptrdiff_t>(index));
    _write_vaults();
}

}  // namespace launcher
