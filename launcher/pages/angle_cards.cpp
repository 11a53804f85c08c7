// The base angle cards, the deposit page, the deposit angle file and the shared pego yaw,
// and the rebuild of the angle cards when the world profile changes.
#include <QLayout>
#include <QLayoutItem>

#include "common/paths.hpp"
#include "constants/folder_layout.hpp"
#include "constants/palette.hpp"
#include "constants/settings_labels.hpp"
#include "pages/page_parts.hpp"
#include "pages/settings_store.hpp"
#include "utilities/json_store.hpp"
#include "utilities/text_direction.hpp"
#include "widgets/scrollbar.hpp"
#include "window/torvanekbot.hpp"

namespace launcher {

using common::json;
namespace parts = page_parts;
namespace rules = angle_rules;

namespace {

// The length is passed explicitly because a string_view need not end in a null character.
QString text_of(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// The fallback stands in only for a missing key; a stored value goes to field_text as it is,
// whatever its type.
QString setting_text(const json& settings, const char* key, const json& fallback) {
    const auto it = settings.find(key);
    return settings_rules::field_text(it != settings.end() ? *it : fallback);
}

// Returns a reference to avoid a copy, so the object must outlive the result. A missing key, or a
// value that is not an object, gives the shared static null, which stays valid for the whole run.
const json& member(const json& object, const char* key) {
    static const json none;
    const auto it = object.find(key);
    return it != object.end() ? *it : none;
}

// The first two values of a stored pair.
std::pair<json, json> pair_values(const json& value, const char* key) {
    // Values after the second are ignored, so [10, 5, 1] still gives 10 and 5. The key goes into
    // the message because run_holder shows that text on the card.
    if (!value.is_array() || value.size() < 2) throw rules::invalid_value(std::string(key) + ": not a yaw/pitch pair");
    return {value[0], value[1]};
}

}  // namespace

// ---- world switches -------------------------------------------------------------------------

bool TorvanekBot::_disk_world_singleplayer() {
    // The world is told from the name of the profile's file alone, not from its content. The
    // length is tested first because size() - 18 is unsigned and would wrap on a shorter name. A
    // name such as deposit_angles_singleplayer.json has 32 characters, so its last 18 are compared
    // from position 14.
    const std::string path = common::path_to_utf8(profile_path("deposit_angles").filename());
    return path.size() >= 18 && path.compare(path.size() - 18, 18, "_singleplayer.json") == 0;
}

// Each holder card calls this, but one callback is enough since it rebuilds all holders. Without
// the flag, three cards would register three callbacks and each profile change would rebuild the
// cards three times.
void TorvanekBot::_register_angle_reload() {
    if (_angle_reload_registered) return;
    _angle_reload_registered = true;
    _profile_reloads.push_back([this] { _reload_angle_pages(); });
}

// Builds the holder's card; a file it cannot show leaves the card's title and the reason,
// and the angle save refuses the card's sections with the same text.
void run_holder(TorvanekBot& bot, const TorvanekBot::angle_holder& h) {
    parts::clear_frame(h.holder);
    // Old refusals go before the build is tried, so a file that can be read again lets its
    // sections be saved again.
    for (int section : h.sections) bot._angle_refusals.erase(section);
    QString text;
    try {
        h.build(h.holder);
        return;
    } catch (const json_store_error& e) {
        text = parts::read_failure(e);
    } catch (const std::invalid_argument& e) {
        text = QStringLiteral("ما قدرت أقرأ الملف: ") + QString::fromStdString(e.what());
    } catch (const nlohmann::json::exception& e) {
        // The library's exceptions do not derive from std::invalid_argument, so they need a
        // handler of their own. One arises, for example, when value() is called on something that
        // is not an object.
        text = QStringLiteral("ما قدرت أقرأ الملف: ") + QString::fromStdString(e.what());
    }
    // The build may have thrown halfway, after adding a card and some rows. They are cleared so
    // that the reason does not stand under half a card.
    parts::clear_frame(h.holder);
    bot._ang_note(bot._ang_card(h.holder, h.icon, h.title), text);
    for (int section : h.sections) bot._angle_refusals[section] = text;
}

// The holder is a frame that keeps its place on the page while its content is replaced on each
// reload. The build function is stored and runs both now and later, so what it captures must
// outlive this call; the cards capture this and copies of their texts.
void TorvanekBot::_angle_card_in_holder(QWidget* body, const std::vector<int>& sections, const QString& icon,
                                        const QString& title, std::function<void(QWidget*)> build) {
    _register_angle_reload();
    auto* holder = parts::frame(body, palette().BG_MAIN);
    holder->setObjectName(QStringLiteral("angle_holder"));
    parts::stack_of(body)->addWidget(holder);
    // The first holder records which world the page was filled from, for the comparison in
    // _reload_angle_pages. If the path cannot be resolved the world stays unset, and the next
    // holder tries again.
    if (!_angle_world) {
        try {
            _angle_world = _disk_world_singleplayer();
        } catch (const json_store_error&) {
        }
    }
    _angle_holders.push_back({holder, sections, icon, title, std::move(build)});
    run_holder(*this, _angle_holders.back());
}

// Rebuilds every live holder from the current profile's files, then the vault list if it exists.
// Text typed into these cards but not saved is replaced by the stored values.
void TorvanekBot::_reload_angle_pages() {
    // Copied before the update, since the toast below compares the old world with the new one.
    // When the path cannot be resolved, _angle_world keeps its earlier value and no change is
    // reported.
    const auto before = _angle_world;
    try {
        _angle_world = _disk_world_singleplayer();
    } catch (const json_store_error&) {
    }
    for (const auto& h : _angle_holders) {
        if (h.holder) run_holder(*this, h);
    }
    if (vaults_list_frame) {
        // The flag is up only while the vault list is refreshed, which lets other code tell this
        // refresh from an ordinary one.
        _in_angle_reload = true;
        refresh_vaults_section();
        _in_angle_reload = false;
    }
    ++_angle_reload_count;
    // The warning needs both worlds known and different. A reload within the same world, or the
    // first one after an unknown world, stays silent.
    if (before && _angle_world && *before != *_angle_world) {
        show_toast(QStringLiteral("تغيّر العالم المختار - انعادت تعبئة الصفحة من ملفاته، راجعها واحفظ من جديد"), "warning");
    }
}

// ---- the deposit angle file -------------------------------------------------------------------

json TorvanekBot::_load_deposit_angles() {
    // The rules fill in missing keys, which the cards depend on: they index a const json, where
    // operator[] requires the key to exist.
    return rules::load_deposit_angles(load_json(profile_path("deposit_angles"), json::object()));
}

// ---- the shared pego yaw ------------------------------------------------------------------------

std::vector<std::string> TorvanekBot::_shared_angle_station_names(const std::string& kind) {
    // Any kind other than "dudez" reads the pego list.
    const auto& file = kind == "dudez" ? layout().DUDEZ_FILE : layout().PEGO_FILE;
    return rules::station_names(load_json(file, json::array()));
}

// The field is emptied when the stations do not share one yaw: stored yaws of 90 and 90 show
// 90.00, while 90 and 45 show nothing.
void TorvanekBot::_load_shared_angle(const std::string& kind, const widgets::text_variable& var) {
    const json stations = load_json(profile_path("stations"), json::array());
    const auto names = _shared_angle_station_names(kind);
    var->set(QString::fromStdString(rules::shared_angle_text(stations, names)));
}

// The station file is read again just before writing, so records of other stations go back as they
// now stand on disk.
void TorvanekBot::_apply_shared_angle(const std::string& kind, double yaw) {
    const json stations = load_json(profile_path("stations"), json::array());
    const auto names = _shared_angle_station_names(kind);
    save_json(profile_path("stations"), rules::apply_shared_angle(stations, names, yaw));
}

// ---- the cards ------------------------------------------------------------------------------

void TorvanekBot::_card_tek_bed(QWidget* body) {
    // This card is put straight on the body and not in a holder, so _reload_angle_pages does not
    // rebuild it.
    QWidget* inner = _ang_card(body, QStringLiteral("🛏"), QStringLiteral("سرير التك (الرندر)"));
    _ang_note(inner, QStringLiteral("الزاوية تنحفظ للعالم المختار حالياً (لاعب فردي / أوفيشال) بصفحة التحكم"));
    station_yaw_var = widgets::make_text_variable(settings_rules::field_text(_current_station_yaw()));
    _ang_row(inner, QStringLiteral("زاوية الدخول"), station_yaw_var);
    render_pushout_var = widgets::make_text_variable(setting_text(settings, "render_pushout", json(0)));
    _ang_row(inner, QStringLiteral("زاوية الخروج"), render_pushout_var);
}

// The numbers 3 and 5 are the sections of check_angle_save that read these fields: 3 the two face
// pairs, 5 the seed pair. They must stay in step, or a file that cannot be shown would block the
// wrong section.
void TorvanekBot::_card_dudez_angles(QWidget* body) {
    _angle_card_in_holder(body, {3, 5}, QStringLiteral("🎯"), QStringLiteral("زوايا الدودز"), [this](QWidget* holder) {
        const json data = _load_deposit_angles();
        // The three pairs are taken before the card is created, so a malformed pair throws before
        // any widget or field variable is replaced.
        const auto right = pair_values(data["dudez_face_right"], "dudez_face_right");
        const auto left = pair_values(data["dudez_face_left"], "dudez_face_left");
        const auto seed = pair_values(data["dudez_seed_dedi"], "dudez_seed_dedi");
        QWidget* card = _ang_card(holder, QStringLiteral("🎯"), QStringLiteral("زوايا الدودز"));
        dudez_face_right_var = _ang_paired_row(card, QStringLiteral("فتح دودز اليمين"), right.first, right.second);
        dudez_face_left_var = _ang_paired_row(card, QStringLiteral("فتح دودز اليسار"), left.first, left.second);
        dudez_seed_dedi_var = _ang_paired_row(card, QStringLiteral("ديدي البذور (Y-TRAP)"), seed.first, seed.second);
    });
}

void TorvanekBot::_card_grinder(QWidget* body) {
    const QString title = QStringLiteral("الجرايندر والديديات الجانبية");
    // The title is captured by value because the function runs again on reloads, long after
    // _card_grinder has returned.
    _angle_card_in_holder(body, {6}, QStringLiteral("⚙"), title, [this, title](QWidget* holder) {
        const json data = _load_deposit_angles();
        const auto deposit = pair_values(data["grinder_deposit"], "grinder_deposit");
        const auto collect = pair_values(data["grinder_collect"], "grinder_collect");
        QWidget* card = _ang_card(holder, QStringLiteral("⚙"), title);
        grinder_deposit_angle_var = _ang_paired_row(card, QStringLiteral("جرايندر: إيداع"), deposit.first, deposit.second);
        grinder_collect_angle_var = _ang_paired_row(card, QStringLiteral("جرايندر: تجميع"), collect.first, collect.second);
        // The stacks are checked while their rows are built, so a bad row throws with the card
        // partly built. run_holder then clears it and refuses section 6.
        right_dedi_stack_row_vars =
            _build_y_trap_group_rows(card, QStringLiteral("ديديات يمين (DUDEZDEDI)"), data["right_dedi_stack"]);
        rear_dedi_stack_row_vars =
            _build_y_trap_group_rows(card, QStringLiteral("ديديات خلفية (DUDEZGRINDABLES)"), data["rear_dedi_stack"]);
    });
}

void TorvanekBot::_card_front_dedis(QWidget* body) {
    const QString title = QStringLiteral("الديديات الأمامية");
    _angle_card_in_holder(body, {7}, QStringLiteral("📦"), title, [this, title](QWidget* holder) {
        const json dedis = load_json(profile_path("dedis"), json::array());
        if (!dedis.is_array()) throw rules::invalid_value("dedis: not a list of stacks");
        // Everything is collected in locals and moved into the members at the end. A bad stack in
        // the middle of the list thus leaves the three members as they were, still matching one
        // another.
        std::map<std::string, std::vector<widgets::text_variable>> angles, resources;
        std::vector<front_dedi_fields> records;
        const auto& p = palette();
        QWidget* card = _ang_card(holder, QStringLiteral("📦"), title);
        _ang_note(card, QStringLiteral("اسم المورد قابل للتعديل - البوت يدور على الديدي بهذا الاسم بالضبط (مثلاً cementing لعجينة الأسمنت)"));
        for (std::size_t position = 0; position < dedis.size(); ++position) {
            const json& record = dedis[position];
            if (!record.is_object()) throw rules::invalid_value("dedis: stack " + std::to_string(position + 1) + " is not an object");
            const std::string id = rules::dedi_id_key(record);
            QString shown = QString::fromStdString(id);
            // An id without a label is shown as it is stored.
            for (const auto& [key, label] : DEDI_GROUP_LABELS_AR) {
                if (key == id) shown = text_of(label);
            }
            auto* group = parts::label(card, rtl(shown), p.TEXT_SECONDARY, p.BG_CARD, {"Segoe UI Semibold", 10});
            group->setObjectName(QStringLiteral("dedi_group"));
            auto* stack = parts::stack_of(card);
            stack->addSpacing(4);
            stack->addWidget(group, 0, Qt::AlignRight | Qt::AlignAbsolute);
            stack->addSpacing(2);
            front_dedi_fields fields;
            // merge_dedis finds the record again by this position and then checks the id, so both
            // are kept with the fields.
            fields.position = position;
            // The id stays unset when the record has none, which merge_dedis tells apart from a
            // stored null.
            if (record.contains("dediID")) fields.id = record["dediID"];
            const json& boxes = member(record, "dediBoxes");
            // A stack without dediBoxes is shown with its heading and no rows; a value of any
            // other kind is refused.
            if (!boxes.is_null() && !boxes.is_array()) throw rules::invalid_value("dedis: dediBoxes is not a list");
            for (const auto& box : boxes.is_array() ? boxes : json::array()) {
                // A box that is not an object still gets a row, with zero angles and no name, so
                // that row i stays box i for saving. From an object, a box and the number 5, the
                // second row reads 0.00 0.00. A location that is not an object makes the value()
                // calls below throw.
                const json location = box.is_object() ? box.value("location", json::object()) : json::object();
                const json& resource = box.is_object() ? member(box, "resource") : member(json::object(), "");
                const QString name = resource.is_string() ? QString::fromStdString(resource.get<std::string>()) : QString();
                auto [resource_var, angle_var] = _ang_resource_row(card, name, location.value("yaw", json(0)),
                                                                   location.value("pitch", json(0)));
                fields.angles.push_back(angle_var);
                fields.resources.push_back(resource_var);
            }
            // Stacks with the same id overwrite each other in these two maps, so the last one
            // stays; the records list keeps every stack by position.
            angles[id] = fields.angles;
            resources[id] = fields.resources;
            records.push_back(std::move(fields));
        }
        front_dedi_angle_vars = std::move(angles);
        front_dedi_resource_vars = std::move(resources);
        _front_dedi_records = std::move(records);
    });
}

// Both heights fall back to 3 when the settings lack them. They are plain fields here, and
// check_angle_save requires whole numbers.
void TorvanekBot::_card_heights(QWidget* body) {
    QWidget* card = _ang_card(body, QStringLiteral("📏"), QStringLiteral("ارتفاعات ديديات التخزين"));
    height_ele_var = widgets::make_text_variable(setting_text(settings, "height_ele", json(3)));
    _ang_row(card, QStringLiteral("ديدي العنصر"), height_ele_var);
    height_grind_var = widgets::make_text_variable(setting_text(settings, "height_grind", json(3)));
    _ang_row(card, QStringLiteral("ديدي الطحن"), height_grind_var);
}

// The cards append themselves to the body, so the order of these calls is their order down the
// page.
QWidget* TorvanekBot::_build_deposit_page() {
    auto* page = _empty_page();
    page->setObjectName(QStringLiteral("deposit_page"));
    parts::stack_of(page);
    page_header(page, QStringLiteral("الإيداع والطحن"),
                rtl(QStringLiteral("كل شي عند DUDEZDEDI و DUDEZGRINDABLES: الجرايندر، الديديات، الفولتات")));
    _save_footer(page);
    auto [canvas, body] = _scroll_area(page);
    _ccc_tip(body);
    _card_grinder(body);
    _card_front_dedis(body);
    _card_heights(body);
    _build_vaults_card(body);
    widgets::bind_mousewheel_scroll(canvas, body);
    return page;
}

}  // namespace launcher
