// The one save of every angle field: all sections checked first, then settings.json, the pego
// yaw, deposit_angles, dedis and polymer_angles of the world just stored.
#include "constants/folder_layout.hpp"
#include "pages/page_parts.hpp"
#include "pages/settings_store.hpp"
#include "utilities/json_store.hpp"
#include "window/torvanekbot.hpp"

namespace launcher {

using common::json;
namespace rules = angle_rules;

namespace {

// A null variable reads as blank text, so a field that was never built reaches the checks as an
// empty string instead of crashing here.
std::string text(const widgets::text_variable& var) { return var ? var->get().toStdString() : std::string(); }

// Row order is kept, because the checks receive rows by position only. A row without a crouched
// variable counts as not crouched.
std::vector<rules::row_text> rows_of(const std::vector<TorvanekBot::row_pair>& rows) {
    std::vector<rules::row_text> out;
    for (const auto& [angle, crouched] : rows) out.push_back({text(angle), crouched && crouched->get()});
    return out;
}


}  // namespace

// Works in three stages: copy the widgets into plain texts, let check_angle_save turn them into
// values, then write file by file. There is no rollback: an early return after the settings write
// leaves the files already saved as they are.
void TorvanekBot::save_all_angles() {
    // Must come before the reads below, since text() would silently turn a missing variable into a
    // blank field.
    _ensure_all_pages();
    rules::save_fields f;
    f.station_yaw = text(station_yaw_var);
    f.render_pushout = text(render_pushout_var);
    f.height_ele = text(height_ele_var);
    f.height_grind = text(height_grind_var);
    f.dudez_face_right = text(dudez_face_right_var);
    f.dudez_face_left = text(dudez_face_left_var);
    // Unset and blank differ: without the variable, f.pego stays empty and the stations file is
    // not touched later, while a blank field is still passed on to the check.
    if (pego_angle_var) f.pego = text(pego_angle_var);
    f.seed_dedi = text(dudez_seed_dedi_var);
    f.grinder_deposit = text(grinder_deposit_angle_var);
    f.grinder_collect = text(grinder_collect_angle_var);
    f.right_stack = rows_of(right_dedi_stack_row_vars);
    f.rear_stack = rows_of(rear_dedi_stack_row_vars);
    for (const auto& record : _front_dedi_records) {
        // The position and id travel with the texts so that merge_dedis can later confirm it is
        // changing the same record.
        rules::front_dedi_texts shown{record.position, record.id, {}, {}};
        for (const auto& var : record.angles) shown.angles.push_back(text(var));
        for (const auto& var : record.resources) shown.resources.push_back(text(var));
        f.front_dedis.push_back(std::move(shown));
    }
    f.megalab = text(polymer_megalab_angle_var);
    f.megalab_left = text(megalab_left_angle_var);
    f.polymer_stack = rows_of(polymer_stack_row_vars);
    f.tek_ceiling_stack = rows_of(tek_ceiling_stack_row_vars);
    f.replicator_rear_stack = rows_of(replicator_rear_stack_row_vars);
    f.lab_stack = rows_of(lab_stack_row_vars);
    f.load_polymer = [this] { return _load_polymer_angles(); };
    for (const auto& [section, reason] : _angle_refusals) f.refusals[section] = reason.toStdString();

    const auto check = rules::check_angle_save(f);
    if (!check.values) {
        show_toast(QString::fromStdString(check.toast), "error");
        return;
    }
    const auto& values = *check.values;

    // The fields belong to the world they were read from; a save bound for the other world
    // writes nothing and shows the other world's files instead.
    const json next = rules::settings_after_save(settings, values);
    // The shared pego yaw is read on its own page, and may stand for the other world too.
    const auto stale = [&](bool world) {
        // A world that was never recorded cannot make the save stale. If _angle_world holds false
        // and world is true, the result is true whatever the pego page holds.
        return (_angle_world && *_angle_world != world) || (pego_angle_var && _pego_angle_world && *_pego_angle_world != world);
    };
    const auto reload = [&] {
        const auto before = _angle_world;
        _run_profile_reloads();
        if (before == _angle_world) {
            show_toast(QStringLiteral("تغيّر العالم المختار - انعادت تعبئة الصفحة من ملفاته، راجعها واحفظ من جديد"), "warning");
        }
    };
    // Tested against the settings about to be written, so a mismatch here leaves every file
    // untouched.
    if (stale(settings_rules::singleplayer_of(next))) {
        reload();
        return;
    }

    // Settings first: adopted once the file holds them.
    if (!_write_settings(next)) return;
    settings = next;

    try {
        // Tested again with the world read back from disk, before any angle file is written. By
        // now the settings are already saved, and they stay saved if this returns.
        if (stale(_disk_world_singleplayer())) {
            reload();
            return;
        }
    } catch (const json_store_error& e) {
        show_toast(page_parts::read_failure(e), "error");
        return;
    }

    // Each step reads its file afresh and writes it whole; a failed step stops the rest.
    const auto step = [&](const std::string& base, const json& fallback, const std::function<json(json)>& change) {
        json content;
        try {
            content = load_json(profile_path(base), fallback);
        } catch (const json_store_error& e) {
            show_toast(page_parts::read_failure(e), "error");
            return false;
        }
        try {
            save_json(profile_path(base), change(std::move(content)));
        } catch (const json_store_error& e) {
            show_toast(page_parts::write_failure(e), "error");
            return false;
        }
        return true;
    };
    if (values.pego) {
        // Called on the spot. An empty optional means the read failed and was reported, which
        // keeps it distinct from an empty list of names.
        const auto names_or_error = [&]() -> std::optional<std::vector<std::string>> {
            try {
                return _shared_angle_station_names("pego");
            } catch (const json_store_error& e) {
                show_toast(page_parts::read_failure(e), "error");
                return std::nullopt;
            }
        }();
        if (!names_or_error) return;
        const double yaw = *values.pego;
        if (!step("stations", json::array(), [&](json stations) { return rules::apply_shared_angle(std::move(stations), *names_or_error, yaw); })) {
            return;
        }
    }
    if (!step("deposit_angles", json::object(), [&](json content) { return rules::merge_deposit_angles(std::move(content), values.deposit); })) {
        return;
    }
    if (!step("dedis", json::array(), [&](json content) { return rules::merge_dedis(std::move(content), values.front_dedis); })) {
        return;
    }
    try {
        // Replaced whole without a fresh read, unlike the steps above: values.polymer already
        // holds the complete object built during the check.
        save_json(profile_path("polymer_angles"), values.polymer);
    } catch (const json_store_error& e) {
        show_toast(page_parts::write_failure(e), "error");
        return;
    }
    show_toast(QStringLiteral("تم الحفظ"), "success");
}

}  // namespace launcher
