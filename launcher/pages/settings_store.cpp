/*
 * Turns field input into JSON values and back, and reads the settings record with its gaps filled,
 * without touching a widget or writing a file. On a save, stored_value converts the input by the
 * type of its default and range_refusal then judges the result. On a load, the file is laid over
 * the defaults, and world_yaw and field_text produce what a field shows. The functions keep no
 * state between calls, and a value that cannot be used comes back as nullopt or a thrown
 * json_store_error, so the toast is left to the caller.
 */
#include "pages/settings_store.hpp"

#include <algorithm>

#include "common/field_numbers.hpp"
#include "common/paths.hpp"
#include "common/text.hpp"
#include "common/truth.hpp"
#include "common/unicode.hpp"
#include "constants/default_tables.hpp"
#include "pages/station_rules.hpp"
#include "utilities/json_store.hpp"

namespace launcher::settings_rules {

using common::json;

namespace {

bool is_channel_key(std::string_view key) {
    return std::find(CHANNEL_KEYS.begin(), CHANNEL_KEYS.end(), key) != CHANNEL_KEYS.end();
}

}  // namespace

// With a real default the text "45" is stored as 45.0; with an integer default "abc" gives
// nullopt. A null type source falls through to text.
std::optional<json> stored_value(std::string_view key, const json* type_source, const field_input& input) {
    if (const bool* on = std::get_if<bool>(&input)) return json(*on);
    const std::string text = std::get<QString>(input).toStdString();
    if (type_source != nullptr && type_source->is_number_integer()) {
        const auto value = common::read_integer_field(text);
        if (!value) return std::nullopt;
        return json(*value);
    }
    if (type_source != nullptr && type_source->is_number_float()) {
        const auto value = common::read_real_field(text);
        if (!value) return std::nullopt;
        return json(*value);
    }
    // A pasted blank around a channel id would make the engine refuse it at its next start.
    if (is_channel_key(key)) return json(std::string(common::trim_unicode_white_space(text)));
    return json(text);
}

// Expects the value stored_value has already converted: anything that is not a number passes
// unjudged. A visit delay of 0.5 is refused and 1 is taken.
std::optional<QString> range_refusal(std::string_view key, const json& value) {
    if (!value.is_number()) return std::nullopt;
    if (key == "dudez_visit_delay" || key == "industry_visit_delay" || key == "pego_visit_delay") {
        if (value.get<double>() < 1) return QString::fromUtf8(station_rules::DELAY_BELOW_ONE);
    } else if (key == "lag_offset") {
        const double factor = value.get<double>();
        // Written as the negation of the valid range so that NaN, which fails every comparison, is
        // refused as well. 100 passes and 0 does not.
        if (!(factor > 0 && factor <= 100)) return QString::fromUtf8(LAG_OFFSET_OUT_OF_RANGE);
    }
    return std::nullopt;
}

QString field_text(const json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_boolean()) return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    // Has to come before the integer test, which is true for unsigned numbers too; a value above
    // the signed range would come out wrong there.
    if (value.is_number_unsigned()) return QString::number(value.get<std::uint64_t>());
    if (value.is_number_integer()) return QString::number(value.get<std::int64_t>());
    if (value.is_number_float()) return QString::fromStdString(common::float_text(value.get<double>()));
    return QString::fromStdString(value.dump());
}

bool singleplayer_of(const json& record) {
    const auto it = record.find("singleplayer");
    return it != record.end() && common::truthy(*it);
}

json world_yaw(const json& record, bool singleplayer) {
    const auto own = record.find(std::string(singleplayer ? YAW_SINGLEPLAYER : YAW_OFFICIAL));
    if (own != record.end()) return *own;
    const auto shared = record.find("station_yaw");
    if (shared != record.end()) return *shared;
    return json(0);
}

json load_settings_record(const std::filesystem::path& path) {
    // A missing file reads as an empty object and so yields the plain defaults.
    const json file = load_json(path, json::object());
    if (!file.is_object()) {
        throw json_store_error(path, common::path_to_utf8(path) + ": the settings are not a JSON object", store_problem::shape);
    }
    json record = DEFAULT_SETTINGS();
    for (const auto& [key, value] : file.items()) record[key] = value;
    const auto shared = file.find("station_yaw");
    // Looks in the file and not in the record, where a default may already stand. A file with only
    // station_yaw 45 gives 45 to both worlds.
    for (const auto key : {YAW_SINGLEPLAYER, YAW_OFFICIAL}) {
        if (!file.contains(std::string(key)) && shared != file.end()) record[std::string(key)] = *shared;
    }
    return record;
}

// The pointer refers into the given settings or the defaults; do not keep it past a change to
// them.
const json* stored_or_default(const json& settings, const std::string& key) {
    if (const auto it = settings.find(key); it != settings.end()) return &*it;
    const json& defaults = DEFAULT_SETTINGS();
    if (const auto it = defaults.find(key); it != defaults.end()) return &*it;
    return nullptr;
}

std::string shown_store_message(const std::string& message) {
    const auto quote = message.find("; last read:");
    if (quote == std::string::npos) return message;
    return message.substr(0, quote);
}

// Everything but "keep" selects deletion, so a cancel must be sorted out before the call, as
// uninstall_app does.
std::array<std::string, 2> uninstall_arguments(std::string_view choice) {
    return {"/SILENT", choice == "keep" ? "/KEEPSETTINGS" : "/DELETESETTINGS"};
}

const theme_preview& preview_of(std::string_view key) {
    for (const auto& entry : THEME_PREVIEWS) {
        if (entry.key == key) return entry;
    }
    // An unknown key shows the last entry, which makes the order of THEME_PREVIEWS matter.
    return THEME_PREVIEWS.back();
}

}  // namespace launcher::settings_rules
