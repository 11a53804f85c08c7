#pragma once
// The station-level tunables: retry limits of the station routines, the tek-pod entry
// attempts, the berry refill period and one flag. Fixed values of the program, read at each
// use; every loop takes its limit as a parameter defaulting to these.
namespace source::dudez_bot::config {

inline constexpr int dudez_attempts = 7;      // a dudez's or collection station's inventory; then force_recovery
inline constexpr int iguanadon_attempts = 3;  // the iguanadon's inventory; then an error only
inline constexpr int pego_attempts = 7;
inline constexpr int grinder_attempts = 7;
inline constexpr int time_to_reberry = 2;     // hours between berry refills (strictly more)
inline constexpr int render_attempts = 3;     // tek-pod entries; the suicide comes before the last
inline constexpr bool linked_poly = false;    // the grindables step also stores the polymer carried
inline constexpr int crop_plot_attempts = 7;  // crop plots failing in a row before force_recovery
inline constexpr int craft_station_attempts = 7;  // a megalab or the replicator

}  // namespace source::dudez_bot::config
