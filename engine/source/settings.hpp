#pragma once
// The engine's configuration record, loaded once from json_files/settings.json at start and
// read-only afterwards, and the rule that names the per-world profile files.
//   const auto& s = source::settings::current();   s.lag_offset, s.bed_spawn, ...
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "common/json_store.hpp"

namespace source::settings {

inline constexpr const char* SETTINGS_FILE = "json_files/settings.json";
// lag_offset must be above 0 and at most this.
inline constexpr double MAX_LAG_OFFSET = 100;

// One field per key of the file, in the file's table order. A channel id is kept as its text
// of decimal digits (empty when the launcher left it blank); with Discord off, as typed.
struct record {
    std::string screen_resolution;
    std::string base_path;
    double lag_offset = 1.0;
    std::string iguanadon;
    std::string drop_off;
    std::string bed_spawn;
    std::string berry_station;
    std::string grindables;
    std::string berry_type;
    std::string replicator = "replicator";
    std::string shard = "shard";
    std::string lab = "lab";
    double station_yaw = 0;  // the active world's yaw when the file has one for it
    double render_pushout = 0;
    bool external_berry = false;
    std::int64_t height_ele = 0;
    std::int64_t height_grind = 0;
    std::string command_prefix;
    bool singleplayer = false;
    std::string server_number;
    bool seeds_230 = false;
    bool side_crop_plot = false;
    bool y_trap_bot = false;
    std::int64_t dudez_visit_delay = 7200;
    bool y_trap_enabled = false;
    bool polymer_enabled = false;
    bool industry_cement_enabled = false;  // follows polymer_enabled when absent
    bool industry_element_enabled = false;
    bool industry_element_shard_enabled = false;
    bool industry_electronics_enabled = false;
    bool industry_tek_ceiling_enabled = false;
    std::int64_t industry_visit_delay = 2700;
    bool discord_enabled = true;
    bool pego_enabled = true;
    bool pego_combined = false;
    std::int64_t pego_visit_delay = 1800;
    std::string log_channel_dudez;
    std::string log_active_queue;
    std::string log_wait_queue;
    std::string discord_api_key;  // the Discord token: never printed, logged or put in an error text
};

// Why the record could not be loaded. `kind` names the failure ("missing file", "missing key"...);
// the message names the file and, for a key, the key. Neither ever holds a value of the file.
class settings_error : public std::runtime_error {
public:
    settings_error(std::string kind, const std::string& message);
    const std::string& kind() const { return kind_; }

private:
    std::string kind_;
};

// The record from a parsed document; throws settings_error at the first absent required key or
// value of the wrong type, in table order.
record from_document(const common::json& document, const std::string& file_name = SETTINGS_FILE);
// Reads and parses the file; throws settings_error.
record read_file(const std::filesystem::path& path = SETTINGS_FILE);

// Loads the file into the process-wide record; throws settings_error.
void load(const std::filesystem::path& path = SETTINGS_FILE);
// The process-wide record; throws std::logic_error before load() or install().
const record& current();
// Puts a record in place as if it had been loaded (tests, and callers that built one).
void install(const record& loaded);

// "json_files/<base_name>_singleplayer.json" or "..._official.json", by the current record.
std::string profile_path(const std::string& base_name);

}  // namespace source::settings
