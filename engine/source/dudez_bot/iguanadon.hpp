#pragma once
// Seed supply: the berry station's two containers emptied into the character, and the
// iguanadon fed the berries and emptied of the seeds it makes (two batches with seeds_230,
// the first dropped in a bag meanwhile and taken back at the end). Nothing here raises of its
// own; every miss skips the step that needed the open screen.
#include "source/ASA/stations/custom_stations.hpp"
#include "source/dudez_bot/config.hpp"

namespace source::dudez_bot::iguanadon {

using record = ASA::stations::custom_stations::station_metadata;

inline constexpr int popcorn_passes = 60;  // most top-row drops on a bag that will not empty

void berry_station();
void berry_collection();
void iguanadon(const record& metadata, int attempts = config::iguanadon_attempts);
// True when the iguanadon's inventory shows at the end; at the limit an ERROR, no recovery.
bool iguanadon_open(const record& metadata, int attempts = config::iguanadon_attempts);
void seed(int type);  // 2: the only or the second batch, whose leftovers are dropped
void drop_seeds();
void pickup_seeds(int passes = popcorn_passes);

}  // namespace source::dudez_bot::iguanadon
