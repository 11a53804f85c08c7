#pragma once
// The industry trip's angle tables, its dedi stack passes and the megalab and replicator
// extras (element shards, element, electronics, tek ceilings). Files are read anew at every
// call; nothing is kept between calls.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/json_store.hpp"

namespace source::dudez_bot::industry {

inline constexpr std::int64_t SHARD_QUEUE_TARGET = 1000;
inline constexpr std::int64_t TEK_CEILING_QUEUE_TARGET = 1000;

// An angles file, or a row of one, that a reader cannot use. Names the file or the pass.
class angle_table_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// --- angle tables -------------------------------------------------------------------------
struct megalab_entry {
    std::string side;  // "left" or "right"
    double yaw = 0;
    double pitch = 0;
    friend bool operator==(const megalab_entry&, const megalab_entry&) = default;
};
// Left then right, each only when calibrated; the left one mirrored from the right when unset.
std::vector<megalab_entry> megalab_angles();
// The yaw reflected across settings.station_yaw, from -180 (included) to 180 (excluded).
double mirror_yaw(double yaw);
// Rows [yaw, pitch, crouched]: the lab table as stored when calibrated, else the deposit run's
// "deposit" dedis.
common::json lab_dedi_angles();
bool _calibrated(const common::json& rows);
common::json _dedi_group_angles(const std::string& dedi_id);

// --- dedi stack passes --------------------------------------------------------------------
void _deposit_stack(const common::json& targets, const std::string& station_label);
void deposit_lab_dedis();
void deposit_replicator_rear_stack();
void deposit_tek_ceiling_stack();
// Resource name -> pulled; "element" or "electronics" visit the rear stack, then "tek ceiling".
using crafted_map = std::map<std::string, bool>;
void deposit_extra_resources(const crafted_map& crafted);

// --- extras -------------------------------------------------------------------------------
crafted_map pull_megalab_extras();  // {"element shard": true} or empty
bool queue_megalab_extras();
crafted_map pull_replicator_extras();
void queue_replicator_extras();

// One row of a stack, checked: exactly three values, yaw and pitch numbers.
struct stack_row {
    double yaw = 0;
    double pitch = 0;
    bool crouched = false;
};
stack_row read_row(const common::json& row, std::size_t index, const std::string& station_label);
// On the dedi just turned to: let the turn settle, crouch or stand as the row asks, press Use.
void use_row(const stack_row& row);

}  // namespace source::dudez_bot::industry
