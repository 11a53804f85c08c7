/*
 * Holds constant tables that are joined by key: the key lists give the order of the fields, and
 * setting_label turns a key into the text shown for it. All views point to string literals, so
 * they stay valid for the whole run. A key is matched exactly and by linear search, and one
 * without a label is shown as it is.
 */
#pragma once
// Which settings keys each form shows and in which order, their Arabic labels, the side and
// storage-group names, and the name suggestions of the capture page's three targets.
#include <array>
#include <string_view>
#include <utility>

namespace launcher {

using text_pair = std::pair<std::string_view, std::string_view>;

// All five keys have a row in SETTING_LABELS_AR, so none is shown as a bare key.
inline constexpr std::array<std::string_view, 5> BASE_TELEPORTER_KEYS{
    "bed_spawn", "iguanadon", "drop_off", "grindables", "berry_station"};

// Holds exactly two keys. A group given only one would compile and leave the second as an empty
// view, so a form going through the keys would meet an empty name.
struct settings_group {
    std::string_view title;
    std::array<std::string_view, 2> keys;
};
// One card per group, titled "⚙ " and the group's title.
inline constexpr std::array<settings_group, 1> SETTINGS_GROUPS{{{"عام", {"lag_offset", "command_prefix"}}}};

// Both keys are in TELEPORTER_NAME_KEYS as well, the list that decides on the copy button.
inline constexpr std::array<std::string_view, 2> INDUSTRY_TELEPORTER_KEYS{"lab", "replicator"};
// Of these four, berry_type alone is in TELEPORTER_NAME_KEYS.
inline constexpr std::array<std::string_view, 4> BERRY_SETTING_KEYS{
    "berry_type", "external_berry", "seeds_230", "side_crop_plot"};
// The key log_channel_dudez is shown as "log_channel"; the label drops the end of the key, so the
// two cannot be used for each other.
inline constexpr std::array<std::string_view, 4> DISCORD_SETTINGS_KEYS{
    "discord_api_key", "log_channel_dudez", "log_active_queue", "log_wait_queue"};
// Fields that get a copy button (berry_type too, although it names an item).
inline constexpr std::array<std::string_view, 8> TELEPORTER_NAME_KEYS{
    "iguanadon", "drop_off", "bed_spawn", "berry_station", "grindables", "berry_type", "replicator", "lab"};

// The order of the rows has no effect on look-up; if a key stood twice, the first row would win.
// Some keys here, such as station_yaw and server_number, are in none of the key lists of this
// header.
inline constexpr std::array<text_pair, 26> SETTING_LABELS_AR{{
    {"iguanadon", "الإيغوانادون"},
    {"drop_off", "نقطة التسليم"},
    {"bed_spawn", "سرير الرندر"},
    {"berry_station", "فولت البذور"},
    {"grindables", "الجرندر"},
    {"berry_type", "نوع التوت"},
    {"station_yaw", "دخول سرير التك"},
    {"render_pushout", "الخروج من سرير التك"},
    {"replicator", "تلبورت الربلكيتور"},
    {"shard", "تلبورت ديديات الشارد"},
    {"lab", "تلبورت اللاب (المخالب)"},
    {"height_ele", "ارتفاع ديدي العنصر"},
    {"height_grind", "ارتفاع ديدي الطحن"},
    {"lag_offset", "معامل التأخير"},
    {"singleplayer", "لاعب فردي"},
    {"discord_enabled", "استخدام الديسكورد"},
    {"external_berry", "توت خارجي"},
    {"seeds_230", "230 سلوت بذور"},
    {"side_crop_plot", "مزرعة جانبية"},
    {"y_trap_bot", "وضع y-trap"},
    {"server_number", "رقم السيرفر"},
    {"command_prefix", "بادئة الأوامر"},
    {"discord_api_key", "رمز API الديسكورد"},
    {"log_channel_dudez", "log_channel"},
    {"log_active_queue", "log_active"},
    {"log_wait_queue", "log_wait"},
}};

// The keys are the lower-case English words; find_label needs them in that form.
inline constexpr std::array<text_pair, 2> SIDE_LABELS_AR{{{"right", "يمين"}, {"left", "يسار"}}};

// "grindables" is also a key of SETTING_LABELS_AR with another label, so the table handed to
// find_label decides which text comes back.
inline constexpr std::array<text_pair, 2> DEDI_GROUP_LABELS_AR{{
    {"deposit", "ددي الإيداع الرئيسي (أمامي - DUDEZDEDI)"},
    {"grindables", "ددي الجرندر (أمامي - DUDEZGRINDABLES)"},
}};

// The value for the key, or nothing when the table has none.
template <std::size_t N>
constexpr const std::string_view* find_label(const std::array<text_pair, N>& table, std::string_view key) {
    // The loop takes each row by reference because the address of its label is returned; a copy
    // would be gone by then. The pointer is valid as long as the table, so do not pass a temporary
    // array.
    for (const auto& entry : table) {
        if (entry.first == key) return &entry.second;
    }
    // Null means that the key is absent, which a caller can tell from a label that is empty.
    return nullptr;
}
// A form shows a key under its label, and under the key itself when there is none.
constexpr std::string_view setting_label(std::string_view key) {
    // "lag_offset" gives its Arabic label; a key without a row, such as "theme", comes back
    // unchanged. In that case the result views the caller's own text and lasts no longer than
    // that.
    const auto* label = find_label(SETTING_LABELS_AR, key);
    return label ? *label : key;
}

// The count is written out: an extra name does not compile until it is raised, while a count that
// is too high adds empty suggestions.
inline constexpr std::array<std::string_view, 41> CAPTURE_ITEM_SUGGESTIONS{
    "starving", "dehydration", "tek_pod_buff", "tek_pod_recovering", "crop_seed_found", "crop_plant_found",
    "polymer_disabled", "cementing_disabled", "console_strip_bottom", "console_strip_middle", "bed_radical",
    "beds_title", "console", "crop_plot", "crystal_in_hotbar", "death_regions", "dedi", "vault", "grinder",
    "exit_resume", "inventory", "ready_clicked_bed", "seed_inv", "slot_capped", "teleporter_title",
    "tribelog_check", "waiting_inv", "bed_icon", "teleporter_icon", "teleporter_icon_pressed", "show_buff",
    "snow_owl_pellet", "orange", "chem_bench", "indi_forge", "access_inv", "turn_off", "vault_full", "search",
    "craft_all_option", "craft_all_option_replicator"};

// beds_title, tribelog_check and search stand in CAPTURE_ITEM_SUGGESTIONS too, so a name alone
// does not tell which target it belongs to.
inline constexpr std::array<std::string_view, 22> JOINSIM_ITEM_SUGGESTIONS{
    "escape", "escape_obscured", "beds_title", "tribelog_check", "join_last_session", "join_game",
    "join_button", "multiplayer", "server_full", "red_fail", "mod_join", "req_mods", "join_text",
    "loading_screen", "searching", "no_session", "connection_timeout", "search", "download",
    "network_failure", "accept", "connection_failed"};

// Each name is one coordinate, ending in _x or _y, and not all come in pairs:
// search_bar_bed_dead_x and search_bar_bed_alive_x stand beside a single search_bar_bed_y.
inline constexpr std::array<std::string_view, 44> CLICKPOINT_SUGGESTIONS{
    "transfer_all_from_x", "transfer_all_y", "transfer_all_inventory_x", "drop_all_x", "search_inventory_x",
    "search_object_x", "dedi_withdraw_x", "dedi_withdraw_y", "search_bar_bed_y", "search_bar_bed_dead_x",
    "search_bar_bed_alive_x", "spawn_button_x", "spawn_button_y", "implant_eat_x", "implant_eat_y",
    "radical_laydown_x", "radical_laydown_y", "first_bed_slot_x", "first_bed_slot_y", "close_inv_x",
    "close_inv_y", "inv_slot_start_x", "inv_slot_start_y", "inv_slot_end_x", "inv_slot_end_y",
    "buff_button_x", "buff_button_y", "drop_all_obj_x", "back_button_tp_x", "back_button_tp_y",
    "craft_search_slot_x", "craft_search_slot_y", "craft_all_option_x", "craft_all_option_y",
    "craft_search_slot_replicator_x", "craft_search_slot_replicator_y", "craft_all_option_replicator_x",
    "craft_all_option_replicator_y", "craft_amount_option_x", "craft_amount_option_y", "craft_amount_field_x",
    "craft_amount_field_y", "craft_amount_ok_x", "craft_amount_ok_y"};

}  // namespace launcher
