#pragma once
// The deposit run at the drop-off station after a pego pickup: open the crystals, serve the
// element dedi stack, the vaults and the right dedi stack, then feed the grinder and empty it
// at the grindables station, or drop what is left. Every profile file is read anew at each
// use; its faults are errors that reach the caller, and nothing here catches an error.
#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

#include "common/json_store.hpp"
#include "source/ASA/stations/custom_stations.hpp"
#include "source/dudez_bot/config.hpp"

namespace source::dudez_bot::deposit {

using station_metadata = ASA::stations::custom_stations::station_metadata;

inline constexpr int GRINDER_MAX_PASSES = 4;
inline constexpr int MAX_CRYSTAL_PRESSES = 450;

// The parsed document; missing, blank, unreadable and malformed are errors naming the path.
common::json load_resolution_data(const std::string& file_path);
common::json load_deposit_angles();  // an object, else an error

void open_crystals();
void drop_useless();
void right_dedi_stack_deposit();
void rear_dedi_stack_deposit();

// The fixed dedi macro (the collection task's deposit).
void dedi_deposit(std::int64_t height);

void vaults(station_metadata& metadata);
void vault_deposit(const std::vector<std::string>& items, const station_metadata& metadata,
                   std::optional<double> yaw = std::nullopt, std::optional<double> pitch = std::nullopt);

void depo_grinder(const station_metadata& metadata, int grinder_attempts = config::grinder_attempts);
bool _open_grinder(double grinder_yaw, double grinder_pitch, int grinder_attempts = config::grinder_attempts);
bool _grinder_empty();
void collect_grindables(const station_metadata& metadata, int grinder_attempts = config::grinder_attempts,
                        bool linked_poly = config::linked_poly);

void deposit_all(station_metadata& metadata);

}  // namespace source::dudez_bot::deposit
