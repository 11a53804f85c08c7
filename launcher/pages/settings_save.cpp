// The settings save, the world profiles, the theme choice and restart, and the uninstall: what
// the settings, Discord and profile pages do with files and processes.
#include <filesystem>

#include <QCoreApplication>
#include <QFileInfo>
#include <QVariant>
#include <QWidget>

#include "common/field_numbers.hpp"
#include "common/paths.hpp"
#include "constants/default_tables.hpp"
#include "constants/folder_layout.hpp"
#include "constants/palette.hpp"
#include "dialogs/confirm_dialogs.hpp"
#include "pages/page_parts.hpp"
#include "pages/settings_store.hpp"
#include "pages/uninstall.hpp"
#include "platform/process.hpp"
#include "utilities/json_store.hpp"
#include "widgets/toggle_switch.hpp"
#include "window/torvanekbot.hpp"

namespace launcher {

using common::json;
namespace rules = settings_rules;

namespace {

const QString BAD_VALUE = QStringLiteral("قيمة رقمية غير صحيحة بأحد الحقول");

// The system's reason for a refused start.
QString start_refusal_text() { return QString::fromStdString(platform::last_start_error()); }

// The default decides the type before the stored value does, so a number that was stored as text
// is still read as a number at the next save. The result points into the defaults or into the
// record and holds only while that record is unchanged. Null means neither knows the key, and
// stored_value then keeps the input as text.
const json* type_source_of(const json& record, const std::string& key) {
    const json& defaults = DEFAULT_SETTINGS();
    if (const auto it = defaults.find(key); it != defaults.end()) return &*it;
    if (const auto it = record.find(key); it != record.end()) return &*it;
    return nullptr;
}

}  // namespace

// ---- the settings file ----------------------------------------------------------------------

void TorvanekBot::_register_text_setting(const std::string& key, const widgets::text_variable& var) {
    // setting_vars takes only the bare pointer; the handle itself is kept here.
    _setting_texts.push_back(var);
    setting_vars[key] = var.get();
}

// Returns true only when the file was written, and shows the toast for a failure itself, so
// callers simply return. It does not touch the settings member: each caller adopts its record
// after a true result, which keeps memory and file in step.
bool TorvanekBot::_write_settings(const json& record) {
    // A file that stopped reading since the start holds the user's own edits: it is not written over.
    std::error_code ec;
    // A missing file has nothing to protect and goes straight to the write. With the error code
    // status() does not throw: a kind it cannot tell comes back as none and takes the reading test
    // below.
    const auto kind = std::filesystem::status(layout().SETTINGS_FILE, ec).type();
    if (kind != std::filesystem::file_type::not_found && kind != std::filesystem::file_type::directory) {
        try {
            // The record is thrown away; what counts is whether reading throws, which it also does
            // for valid JSON that is not an object.
            rules::load_settings_record(layout().SETTINGS_FILE);
        } catch (const json_store_error& e) {
            show_toast(page_parts::read_failure(e), "error");
            return false;
        }
    }
    try {
        save_json(layout().SETTINGS_FILE, record);
        return true;
    } catch (const json_store_error& e) {
        show_toast(page_parts::write_failure(e), "error");
        return false;
    }
}

void TorvanekBot::_run_profile_reloads() {
    // A copy: a reload may register another.
    const auto reloads = _profile_reloads;
    for (const auto& reload : reloads) reload();
}

// Collects every registered field into a copy of the settings, checks each, and writes the copy in
// one go. The first field that fails ends the save with both file and memory as they were. quiet
// drops only the success toast; failures are still shown.
bool TorvanekBot::save_settings(bool quiet) {
    // The loop below sees only the fields registered by now, so this has to come first.
    _ensure_all_pages();
    // Starting from the current record keeps the keys that have no field on a page.
    json next = settings;
    for (const auto& [key, object] : setting_vars) {
        rules::field_input input;
        if (const auto* toggle = qobject_cast<widgets::ToggleSwitch*>(object)) {
            input = toggle->get();
        } else if (const auto* text = qobject_cast<widgets::TextVariable*>(object)) {
            input = text->get();
        } else {
            continue;
        }
        auto value = rules::stored_value(key, type_source_of(settings, key), input);
        if (!value) {
            show_toast(BAD_VALUE, "error");
            return false;
        }
        // The engine would stop at its start on it: nothing is written.
        if (const auto refusal = rules::range_refusal(key, *value)) {
            show_toast(*refusal, "error");
            return false;
        }
        next[key] = std::move(*value);
    }
    // Taken from the new record, so the yaw goes to the world the switch now selects. With the
    // switch on singleplayer and 90 in the field, station_yaw_singleplayer and station_yaw become
    // 90.0 while station_yaw_official keeps its value.
    const bool singleplayer = rules::singleplayer_of(next);
    // Without a tek-bed field the yaw keys keep what the record already holds.
    if (station_yaw_var) {
        const auto yaw = common::read_real_field(station_yaw_var->get().toStdString());
        if (!yaw) {
            show_toast(BAD_VALUE, "error");
            return false;
        }
        next[std::string(singleplayer ? rules::YAW_SINGLEPLAYER : rules::YAW_OFFICIAL)] = *yaw;
        next["station_yaw"] = *yaw;
    }
    // The record is adopted only once the file holds it.
    if (!_write_settings(next)) return false;
    // Has to be worked out before the next line replaces the old record, or the two worlds would
    // always compare equal.
    const bool world_changed = singleplayer != rules::singleplayer_of(settings);
    settings = std::move(next);
    if (!quiet) show_toast(QStringLiteral("الإعدادات اتحفظت بنجاح"), "success");
    // Runs after the new record is adopted, so a reload that asks for the current world gets the
    // new one.
    if (world_changed) _run_profile_reloads();
    return true;
}

void TorvanekBot::save_everything() {
    // A settings write that switched the world has just refilled the angle pages from the new
    // world's files: those are shown for review, not written.
    const int reloads = _angle_reload_count;
    // The save runs first and the counter is compared after it. A failed settings save stops here
    // too, so no angles are written beside settings that were refused.
    if (save_settings(true) && _angle_reload_count == reloads) save_all_angles();
}

// Saves this one key over the last saved record. Edits waiting in other fields are not read and
// stay unsaved.
void TorvanekBot::_autosave_server_number(const widgets::text_variable& var) {
    json next = settings;
    next["server_number"] = var->get().toStdString();
    if (!_write_settings(next)) return;
    settings = std::move(next);
}

// Answers for the saved world, not for a switch that was moved but not saved yet.
json TorvanekBot::_current_station_yaw() const {
    return rules::world_yaw(settings, rules::singleplayer_of(settings));
}

// Takes the world as an argument because settings still names the old one until the next save. The
// field then shows the saved yaw of the world just selected, and a yaw typed but not saved is
// replaced.
void TorvanekBot::_on_singleplayer_toggle(bool is_sp) {
    _ensure_all_pages();
    if (station_yaw_var) station_yaw_var->set(rules::field_text(rules::world_yaw(settings, is_sp)));
}

// Replaces the official profile in two steps: first the yaw inside the settings file, then one
// file per profile base. A read or write that fails ends the copy at that point, with the bases
// before it already replaced.
void TorvanekBot::copy_singleplayer_angles_to_official() {
    if (!ask_confirm(QStringLiteral("نسخ الزوايا للأوفيشال"),
                     QStringLiteral("بتنسخ كل زوايا اللاعب الفردي المحفوظة وتستبدل بيها زوايا الأوفيشال بالكامل - ما ترجع. تكمل؟"),
                     QStringLiteral("نسخ"), true)) {
        return;
    }
    _ensure_all_pages();
    const auto& paths = layout();
    json next;
    try {
        // Starts from the file and not from memory, so edits made on disk are carried along.
        // Loading also fills a missing profile yaw from station_yaw.
        next = rules::load_settings_record(paths.SETTINGS_FILE);
    } catch (const json_store_error& e) {
        show_toast(page_parts::read_failure(e), "error");
        return;
    }
    const auto singleplayer_yaw = next.find(std::string(rules::YAW_SINGLEPLAYER));
    next[std::string(rules::YAW_OFFICIAL)] = singleplayer_yaw != next.end() ? *singleplayer_yaw : json(0);
    if (!_write_settings(next)) return;
    settings = std::move(next);

    QStringList missing;
    for (const auto base : rules::PROFILE_BASES) {
        // For the base "dedis" this copies dedis_singleplayer.json over dedis_official.json.
        const auto from = paths.JSON_DIR / common::path_from_utf8(std::string(base) + "_singleplayer.json");
        const auto to = paths.JSON_DIR / common::path_from_utf8(std::string(base) + "_official.json");
        json content;
        try {
            // The null default tells an absent file from one that holds an empty list or object,
            // which is copied like any other content.
            content = load_json(from, json());
        } catch (const json_store_error& e) {
            show_toast(page_parts::read_failure(e), "error");
            return;
        }
        if (content.is_null()) {
            // The official file of this base stays as it is; its name goes into the closing
            // warning.
            missing << QString::fromUtf8(base.data(), static_cast<qsizetype>(base.size()));
            continue;
        }
        try {
            save_json(to, content);
        } catch (const json_store_error& e) {
            show_toast(page_parts::write_failure(e), "error");
            return;
        }
    }
    if (!missing.isEmpty()) {
        show_toast(QStringLiteral("تم النسخ، بس ما فيه ملف محفوظ لـ: ") + missing.join(QStringLiteral(", ")), "warning");
    } else {
        show_toast(QStringLiteral("تم نسخ كل الزوايا من اللاعب الفردي للأوفيشال"), "success");
    }
    // The official files changed under the pages: they show them again, and the tek-bed field
    // shows the yaw of the world the switch stands on, so the next save writes nothing stale.
    _run_profile_reloads();
    // The saved world serves only when no switch is registered; otherwise the switch's present
    // position wins, saved or not.
    bool switch_singleplayer = rules::singleplayer_of(settings);
    if (const auto it = setting_vars.find("singleplayer"); it != setting_vars.end()) {
        if (const auto* toggle = qobject_cast<widgets::ToggleSwitch*>(it->second)) switch_singleplayer = toggle->get();
    }
    if (station_yaw_var) station_yaw_var->set(rules::field_text(rules::world_yaw(settings, switch_singleplayer)));
}

// ---- the engine, the launcher's end ------------------------------------------------------------

bool TorvanekBot::_engine_is_running() const {
    // The supervision's running test, asked once per operation.
    return engine_running();
}

void TorvanekBot::_end_launcher() {
    // Set before close(), so whatever runs during the close already sees that the launcher is
    // ending.
    closing_ = true;
    root->close();
}

// ---- theme -------------------------------------------------------------------------------------

void TorvanekBot::_choose_theme(const std::string& key) {
    // The choice is saved first, then the outlines move, and only then is a restart offered. With
    // nothing stored, "dark" counts as chosen and a click on it ends here without a write.
    const auto saved_it = app_state.find("theme");
    const std::string saved =
        saved_it == app_state.end() ? "dark" : (saved_it->is_string() ? saved_it->get<std::string>() : std::string());
    if (key == saved) return;
    json next = app_state;
    next["theme"] = key;
    try {
        save_json(layout().APP_STATE_FILE, next);
    } catch (const json_store_error& e) {
        // app_state stays as it was, so the next click tries again.
        show_toast(page_parts::write_failure(e), "error");
        return;
    }
    app_state = std::move(next);
    // Every tile is restyled, so the previous choice loses its accent border. Only the outlines
    // change now; the new colours wait for the next start.
    for (const auto& [tile_key, tile] : _theme_tiles) {
        tile->setProperty("outline", QString::fromStdString(tile_key == key ? palette().ACCENT : palette().BORDER));
        tile->setStyleSheet(QStringLiteral("#theme_tile { background: %1; border: 2px solid %2; }")
                                .arg(QString::fromStdString(palette().BG_FIELD), tile->property("outline").toString()));
    }
    // While the engine runs no restart is offered; the choice is already saved and applies at the
    // next opening.
    if (_engine_is_running()) {
        show_toast(QStringLiteral("انحفظ المظهر - يتطبق لما تعيد فتح التطبيق (البوت شغّال الحين)"), "info");
        return;
    }
    if (ask_confirm(QStringLiteral("المظهر"), QStringLiteral("المظهر الجديد يتطبق بعد إعادة تشغيل التطبيق. تعيد التشغيل الحين؟"),
                    QStringLiteral("إعادة التشغيل"), false)) {
        _restart_app();
    } else {
        show_toast(QStringLiteral("انحفظ المظهر - يتطبق لما تعيد فتح التطبيق"), "info");
    }
}

void TorvanekBot::_restart_app() {
    // The launcher is always its built program: its own executable, no arguments, in its folder.
    const QString program = QCoreApplication::applicationFilePath();
    const QString folder = QFileInfo(program).absolutePath();
    // The new process is started before this one ends, so a refused start leaves the user with the
    // launcher still open.
    if (!platform::start_detached(program.toStdString(), {}, folder.toStdString())) {
        show_toast(QStringLiteral("ما قدرت أعيد التشغيل: ") + start_refusal_text(), "error");
        return;
    }
    tray_icon.reset();
    _end_launcher();
}

// ---- uninstall ---------------------------------------------------------------------------------

std::vector<dialogs::choice_entry> uninstall_choices() {
    const auto& p = palette();
    // The first text of each entry is the answer uninstall_app compares with. Only "keep" and
    // "delete" go on, so a renamed key would act as a cancel.
    return {{QStringLiteral("keep"), QStringLiteral("احذف واحتفظ بالإعدادات"), p.ACCENT, p.ACCENT_HOVER},
            {QStringLiteral("delete"), QStringLiteral("احذف كل شي"), p.DANGER, p.DANGER_HOVER},
            {QStringLiteral("cancel"), QStringLiteral("إلغاء"), p.GRAY_BTN, p.GRAY_BTN_HOVER}};
}

// Hands the removal to the installed uninstaller and closes the launcher. Nothing is stopped or
// started until the user has picked one of the two removing choices.
void TorvanekBot::uninstall_app() {
    const auto& uninstaller = layout().UNINSTALLER;
    std::error_code ec;
    // The overload with an error code answers false instead of throwing, so a path that cannot be
    // examined counts as not installed.
    if (uninstaller.empty() || !std::filesystem::is_regular_file(uninstaller, ec)) {
        show_toast(QStringLiteral("البرنامج مو مثبّت من ملف التثبيت - احذف مجلده يدوياً"), "error");
        return;
    }
    // Asked once, so the warning in the message and the stop further down rest on the same answer.
    const bool running = _engine_is_running();
    QString message = QStringLiteral("بيتقفل البرنامج وينشال من جهازك") + QStringLiteral("\n\n") +
                      QStringLiteral("تبي تحتفظ بإعدادات البوت (الإحداثيات والمحطات والتوكن) لو ثبّته مرة ثانية؟");
    if (running) message = QStringLiteral("البوت شغّال الحين وبيتوقف") + QStringLiteral("\n") + message;
    const QString title = QStringLiteral("إلغاء التثبيت");
    std::optional<QString> choice;
    // A uninstall_choice function, when set, answers in place of the dialog.
    if (uninstall_choice) {
        choice = uninstall_choice(title, message);
    } else {
        const auto answer = dialogs::ask_choice(root, title, message, uninstall_choices());
        if (answer) choice = answer->toString();
    }
    // An empty choice, as from a dialog that gave no answer, equals neither text and ends here
    // like a cancel. Past this line choice holds a value, which the code below relies on.
    if (choice != QStringLiteral("keep") && choice != QStringLiteral("delete")) return;
    if (running) _kill_bot_process();
    const auto arguments = rules::uninstall_arguments(choice->toStdString());
    // Outside the engine's group and not waited for: it outlives the launcher.
    const auto started = platform::start_detached(common::path_to_utf8(uninstaller), {arguments[0], arguments[1]},
                                                  common::path_to_utf8(std::filesystem::temp_directory_path(ec)));
    if (!started) {
        show_toast(QStringLiteral("ما قدرت أشغّل إلغاء التثبيت: ") + start_refusal_text(), "error");
        return;
    }
    tray_icon.reset();
    _end_launcher();
}

}  // namespace launcher
