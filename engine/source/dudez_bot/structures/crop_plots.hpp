#pragma once
// Crop-plot harvesting: one plot (open, make sure it is a crop plot, take its seeds or plants,
// give it what the player's pane shows), relative stacks of eight, and calibrated groups of
// [yaw, pitch, crouched] rows, three to a Y-trap station. Plots that fail to open as crop
// plots in a row, across visits for the whole run, end in the forced recovery.
#include "common/json_store.hpp"
#include "source/dudez_bot/config.hpp"

namespace source::dudez_bot::structures::crop_plots {

enum class harvest_result { failed, harvested, recovered };

// Consecutive plots not recognised; 0 at the start of the run.
int failure_streak();

harvest_result harvest_crop(int attempts = config::crop_plot_attempts);
void harvest_stack();
void harvest_3();
// Throws std::invalid_argument at a group that is no list or a row that is not three values
// with finite angles, before that row's turn.
void harvest_group(const common::json& targets, bool anchor = true);
// Throws std::invalid_argument at a group key the record lacks.
void harvest_trap_station(const common::json& trap_entry);

namespace testing {
void set_failure_streak(int streak);
}

}  // namespace source::dudez_bot::structures::crop_plots
