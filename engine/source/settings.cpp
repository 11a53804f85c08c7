/*
 * Turns the JSON settings file into one checked record that the rest of the program reads through
 * current(). load() reads the file, from_document() pulls each key through a reader that throws
 * settings_error at the first missing, mistyped or out-of-range value, and install() stores the
 * result. Storing comes last, so a failed load leaves the earlier record, if there was one, in
 * place. Until a record is installed, current() and profile_path() throw.
 */
#include "source/settings.hpp"

#include <cmath>
#include <limits>
#include <optional>

#include "common/paths.hpp"

namespace source::settings {
namespace {

// A function-local static is built on first use, so code running during static initialisation can
// reach it too. It stays empty until install().
std::optional<record>& loaded_record() {
    static std::optional<record> value;
    return value;
}

// Names the kind of a value for error texts without showing the value. Both integer types, signed
// and unsigned, end in the default branch.
std::string json_kind(const common::json& value) {
    switch (value.type()) {
        case common::json::value_t::string: return "text";
        case common::json::value_t::boolean: return "a boolean";
        case common::json::value_t::null: return "null";
        case common::json::value_t::array: return "a list";
        case common::json::value_t::object: return "an object";
        case common::json::value_t::number_float: return "a real number";
        default: return "a whole number";
    }
}

// The parser's own words, without the text it had just read: that text can be a value of the
// file, the token included.
std::string parser_message(const std::string& error, const std::string& path) {
    std::string message = error;
    // The path goes first, so that a folder whose name contains "parse error" cannot mislead the
    // search below.
    if (message.rfind(path + ": ", 0) == 0) message.erase(0, path.size() + 2);
    if (const auto at = message.find("parse error"); at != std::string::npos) message.erase(0, at);
    if (const auto read = message.find("; last read"); read != std::string::npos) message.erase(read);
    return message;
}

// Typed access to the keys of one document. The forms taking a key and a value check the type,
// those taking just a key also demand that it is present, and the _or forms use the fallback for
// an absent key only: a key that is present with the wrong type, null included, still throws. The
// document is held by reference and must outlive the reader.
class reader {
public:
    reader(const common::json& document, const std::string& file_name) : document_(document), file_(file_name) {}

    // Returns a pointer into the document, or nullptr for an absent key. A key whose value is null
    // counts as present.
    const common::json* find(const char* key) const {
        const auto it = document_.find(key);
        return it == document_.end() ? nullptr : &*it;
    }

    const common::json& required(const char* key) const {
        if (const auto* value = find(key)) return *value;
        throw settings_error("missing key", file_ + " has no \"" + key + "\" key, which is required");
    }

    // Being noreturn, it lets whole() and channel() end with this call instead of a return.
    [[noreturn]] void wrong_type(const char* key, const char* wanted, const common::json& value) const {
        throw settings_error("wrong type", "the key \"" + std::string(key) + "\" of " + file_ + " must be " + wanted +
                                               ", not " + json_kind(value));
    }

    std::string text(const char* key, const common::json& value) const {
        if (!value.is_string()) wrong_type(key, "text", value);
        return value.get<std::string>();
    }
    double number(const char* key, const common::json& value) const {
        // Whole numbers pass as well and are converted; a number written as text does not.
        if (!value.is_number()) wrong_type(key, "a number", value);
        return value.get<double>();
    }
    bool boolean(const char* key, const common::json& value) const {
        if (!value.is_boolean()) wrong_type(key, "true or false", value);
        return value.get<bool>();
    }
    std::int64_t whole(const char* key, const common::json& value) const {
        // The library counts unsigned values as integers too, so they are excluded here and get a
        // range check of their own below.
        if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
        // A value above the signed maximum would turn negative in the cast; it falls through to
        // the error instead.
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return static_cast<std::int64_t>(value.get<std::uint64_t>());
        }
        if (value.is_number_float()) {
            const double d = value.get<double>();
            // Accepts 3.0 as 3 and refuses 2.5. The bound lies below 2^63, about 9.22e18, so the
            // cast stays within range.
            if (std::floor(d) == d && std::fabs(d) < 9.0e18) return static_cast<std::int64_t>(d);
        }
        wrong_type(key, "a whole number", value);
    }
    // A text of decimal digits, the empty text the launcher writes by default, or a whole number.
    std::string channel(const char* key, const common::json& value) const {
        if (value.is_string()) {
            const auto& digits = value.get_ref<const std::string&>();
            // The search finds nothing in an empty text either, which is how the empty default
            // passes.
            if (digits.find_first_not_of("0123456789") == std::string::npos) return digits;
            throw settings_error("wrong type", "the key \"" + std::string(key) + "\" of " + file_ +
                                                   " must be a Discord channel id of decimal digits");
        }
        // Converted as an integer, so every digit of a long id survives. Real numbers are refused,
        // even whole ones.
        if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
        if (value.is_number_integer() && value.get<std::int64_t>() >= 0) return std::to_string(value.get<std::int64_t>());
        wrong_type(key, "a Discord channel id (decimal digits)", value);
    }

    // With Discord off the channels are never used: any value, kept as its text.
    std::string unused_channel(const char* key) const {
        // The key must still be present; only its type is free. A number 123 is kept as "123".
        const common::json& value = required(key);
        if (value.is_string()) return value.get<std::string>();
        return value.dump();
    }
    // A requeue delay: a whole number of seconds, at least 1 (0 or less runs the task back to
    // back for ever).
    std::int64_t visit_delay_or(const char* key, std::int64_t fallback) const {
        // The fallback passes through the same range check as a value from the file.
        const std::int64_t delay = whole_or(key, fallback);
        if (delay < 1) {
            throw settings_error("out of range", "the key \"" + std::string(key) + "\" of " + file_ +
                                                     " must be 1 second or more, not " + std::to_string(delay));
        }
        return delay;
    }
    // The factor of every wait: above 0 (0 or less removes the waits) and at most 100 (more
    // freezes the engine in a wait of days).
    double lag_offset(const char* key) const {
        const common::json& value = required(key);
        const double factor = number(key, value);
        // Written as a negated condition so that NaN, for which both comparisons are false, is
        // refused too. MAX_LAG_OFFSET itself is accepted.
        if (!(factor > 0 && factor <= MAX_LAG_OFFSET)) {
            // The limit is spelled out in this text, so it has to be changed together with
            // MAX_LAG_OFFSET.
            throw settings_error("out of range", "the key \"" + std::string(key) + "\" of " + file_ +
                                                     " must be above 0 and at most 100, not " + value.dump());
        }
        return factor;
    }

    std::string text(const char* key) const { return text(key, required(key)); }
    double number(const char* key) const { return number(key, required(key)); }
    bool boolean(const char* key) const { return boolean(key, required(key)); }
    std::int64_t whole(const char* key) const { return whole(key, required(key)); }
    std::string channel(const char* key) const { return channel(key, required(key)); }

    std::string text_or(const char* key, const std::string& fallback) const {
        const auto* value = find(key);
        return value ? text(key, *value) : fallback;
    }
    bool boolean_or(const char* key, bool fallback) const {
        const auto* value = find(key);
        return value ? boolean(key, *value) : fallback;
    }
    std::int64_t whole_or(const char* key, std::int64_t fallback) const {
        const auto* value = find(key);
        return value ? whole(key, *value) : fallback;
    }

private:
    const common::json& document_;
    std::string file_;
};

}  // namespace

// The kind is a short category such as "missing key" or "out of range", kept apart from the full
// message so a caller can tell failures apart without parsing text.
settings_error::settings_error(std::string kind, const std::string& message)
    : std::runtime_error(message), kind_(std::move(kind)) {}

// Keys are read in the order below and the first problem throws, so a caller gets a complete
// record or none. Keys that are not asked for here are ignored.
record from_document(const common::json& document, const std::string& file_name) {
    if (!document.is_object()) {
        throw settings_error("malformed file", file_name + " must hold one JSON object, not " + json_kind(document));
    }
    const reader r(document, file_name);
    record s;
    s.screen_resolution = r.text("screen_resolution");
    s.base_path = r.text("base_path");
    s.lag_offset = r.lag_offset("lag_offset");
    s.iguanadon = r.text("iguanadon");
    s.drop_off = r.text("drop_off");
    s.bed_spawn = r.text("bed_spawn");
    s.berry_station = r.text("berry_station");
    s.grindables = r.text("grindables");
    s.berry_type = r.text("berry_type");
    s.replicator = r.text_or("replicator", "replicator");
    s.shard = r.text_or("shard", "shard");
    s.lab = r.text_or("lab", "lab");
    // The yaw of the active world, when the file has one, else the common one; both worlds'
    // files need the common key.
    s.singleplayer = r.boolean("singleplayer");
    s.station_yaw = r.number("station_yaw");
    const char* world_yaw = s.singleplayer ? "station_yaw_singleplayer" : "station_yaw_official";
    // With singleplayer true, station_yaw 10 and station_yaw_singleplayer 45, the result is 45.
    // The other world's key is not looked at, not even for its type.
    if (const auto* value = r.find(world_yaw)) s.station_yaw = r.number(world_yaw, *value);
    s.render_pushout = r.number("render_pushout");
    s.external_berry = r.boolean("external_berry");
    s.height_ele = r.whole("height_ele");
    s.height_grind = r.whole("height_grind");
    s.command_prefix = r.text("command_prefix");
    s.server_number = r.text("server_number");
    s.seeds_230 = r.boolean("seeds_230");
    s.side_crop_plot = r.boolean("side_crop_plot");
    s.y_trap_bot = r.boolean("y_trap_bot");
    // The delays are in seconds: the fallback here is two hours, and those further down are 45 and
    // 30 minutes.
    s.dudez_visit_delay = r.visit_delay_or("dudez_visit_delay", 7200);
    s.y_trap_enabled = r.boolean_or("y_trap_enabled", false);
    s.polymer_enabled = r.boolean_or("polymer_enabled", false);
    // Without a key of its own this follows polymer_enabled, so that field has to be read before
    // this line.
    s.industry_cement_enabled = r.boolean_or("industry_cement_enabled", s.polymer_enabled);
    s.industry_element_enabled = r.boolean_or("industry_element_enabled", false);
    s.industry_element_shard_enabled = r.boolean_or("industry_element_shard_enabled", false);
    s.industry_electronics_enabled = r.boolean_or("industry_electronics_enabled", false);
    s.industry_tek_ceiling_enabled = r.boolean_or("industry_tek_ceiling_enabled", false);
    s.industry_visit_delay = r.visit_delay_or("industry_visit_delay", 2700);
    s.discord_enabled = r.boolean_or("discord_enabled", true);
    s.pego_enabled = r.boolean_or("pego_enabled", true);
    s.pego_combined = r.boolean_or("pego_combined", false);
    s.pego_visit_delay = r.visit_delay_or("pego_visit_delay", 1800);
    // Relies on discord_enabled having been read above. It defaults to true, so a file without
    // that key gets the strict channel check.
    if (s.discord_enabled) {
        s.log_channel_dudez = r.channel("log_channel_dudez");
        s.log_active_queue = r.channel("log_active_queue");
        s.log_wait_queue = r.channel("log_wait_queue");
    } else {
        s.log_channel_dudez = r.unused_channel("log_channel_dudez");
        s.log_active_queue = r.unused_channel("log_active_queue");
        s.log_wait_queue = r.unused_channel("log_wait_queue");
    }
    // Required as text even with Discord off; its content is not checked.
    s.discord_api_key = r.text("discord_api_key");
    return s;
}

record read_file(const std::filesystem::path& path) {
    const std::string name = common::generic_path_to_utf8(path);
    const common::read_result read = common::read_json(path);
    // Each outcome except document throws, so the code after the switch can rely on a parsed
    // document.
    switch (read.outcome) {
        case common::read_outcome::missing:
            throw settings_error("missing file", name + " was not found in the bot folder");
        case common::read_outcome::unreadable:
            throw settings_error("unreadable file", read.error);
        case common::read_outcome::blank:
            throw settings_error("malformed file", name + " is empty: it must hold one JSON object");
        case common::read_outcome::malformed:
            // The name shown uses forward slashes, while the prefix to strip is given in the
            // platform's own spelling, which differs on Windows.
            throw settings_error("malformed file", name + " is not a valid JSON document: " + parser_message(read.error, common::path_to_utf8(path)));
        case common::read_outcome::document: break;
    }
    return from_document(read.document, name);
}

void load(const std::filesystem::path& path) { install(read_file(path)); }

// Returns a reference to the stored record, not a copy. A later install() assigns over it, so a
// held reference then shows the new values. A missing record is a std::logic_error, because it
// means a wrong call order and not a bad file.
const record& current() {
    const auto& value = loaded_record();
    if (!value) throw std::logic_error("the settings record is used before json_files/settings.json was loaded");
    return *value;
}

// Replaces the whole record without a lock, so it must not run while another thread reads
// current().
void install(const record& loaded) { loaded_record() = loaded; }

// The base name "stations" gives "json_files/stations_singleplayer.json" or
// "json_files/stations_official.json", depending on the installed record, so settings must be
// loaded first.
std::string profile_path(const std::string& base_name) {
    return "json_files/" + base_name + (current().singleplayer ? "_singleplayer.json" : "_official.json");
}

}  // namespace source::settings
