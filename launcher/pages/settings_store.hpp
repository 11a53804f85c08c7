#pragma once
// The rules of json_files/settings.json as the launcher's pages write it, apart from any
// widget: how a field's text becomes the stored value, how a stored value shows in a field,
// the world-profile keys and files, and what may be said about a file that would not load.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <QString>

#include "common/json_store.hpp"

namespace launcher::settings_rules {

// What a page registered for a key: a switch's state or a field's text.
using field_input = std::variant<bool, QString>;

// The stored value for a field, by the type of its type source (the key's default, else its
// stored value): a boolean takes the switch; an integer the text read as a whole number; a
// real the text read as a finite real (stored with a fraction); anything else the input as it
// is, except the three channel ids, which are kept trimmed of white space. Nothing for a text
// that does not read as its number.
std::optional<common::json> stored_value(std::string_view key, const common::json* type_source,
                                         const field_input& input);

// Values the engine refuses at its start: a requeue delay below 1 s, a lag_offset not above 0
// or above 100. The toast that says why, or nothing for a value the engine takes.
inline constexpr const char* LAG_OFFSET_OUT_OF_RANGE = "معامل التأخير لازم يكون أكبر من 0 وما يتعدى 100";
std::optional<QString> range_refusal(std::string_view key, const common::json& value);

// The channel-id keys, saved trimmed.
inline constexpr std::array<std::string_view, 3> CHANNEL_KEYS{"log_channel_dudez", "log_active_queue",
                                                              "log_wait_queue"};

// The text a field shows for a stored value: an integer as its digits, a real in its shortest
// form with a fraction (90.0), a text as it is, true/false for a boolean, JSON for the rest.
QString field_text(const common::json& value);

// The world profiles.
inline constexpr std::string_view YAW_SINGLEPLAYER = "station_yaw_singleplayer";
inline constexpr std::string_view YAW_OFFICIAL = "station_yaw_official";
inline constexpr std::array<std::string_view, 6> PROFILE_BASES{"dedis",  "stations",       "deposit_angles",
                                                               "vaults", "polymer_angles", "y_trap_stations"};
// Whether the record selects the singleplayer world (false when the key is missing).
bool singleplayer_of(const common::json& record);
// The stored tek-bed yaw of a world: its profile key, else station_yaw, else the integer 0.
common::json world_yaw(const common::json& record, bool singleplayer);

// The settings file over a copy of the defaults; a profile yaw key the file lacks takes the
// file's station_yaw when it has one (which the engine reads for either world then), else the
// default. Throws json_store_error as load_json does, and for a top level that is no object.
common::json load_settings_record(const std::filesystem::path& path);

// The stored value of a setting, else its default; nothing for a key with neither.
const common::json* stored_or_default(const common::json& settings, const std::string& key);

// A store's message fit to show: the parser's "last read" quote, which can hold a piece of
// the token, is dropped.
std::string shown_store_message(const std::string& message);

// The uninstaller's arguments for a choice ("keep" or "delete").
std::array<std::string, 2> uninstall_arguments(std::string_view choice);

// The theme tiles' preview colours, literal so each tile shows its own theme.
struct theme_preview {
    std::string_view key, panel, card, line, text;
};
inline constexpr std::array<theme_preview, 2> THEME_PREVIEWS{{
    {"ark", "#053455", "#02233C", "#03B8C6", "#C1F5FF"},
    {"dark", "#111113", "#18181B", "#7C6CF2", "#EDEDEF"},
}};
const theme_preview& preview_of(std::string_view key);

}  // namespace launcher::settings_rules
