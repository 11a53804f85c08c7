#pragma once
// The engine from its start to its steady state: the settings record, the mode, and without
// Discord the automation layer, the notice, the 5 s grace and the scheduler in this thread;
// with Discord the client on this thread's event loop (discord_start).
#include <string>
#include <vector>

namespace source::start_up {

// Gives the process's exit code: 1 when the settings cannot be loaded (described on standard
// error) or the start fails ("ERROR:" and the message on standard output).
int start();

// The engine plays on the real desktop; when none can be reached the automation layer's
// load fails with this reason (the settings are still checked first).
void set_unreachable_desktop(std::string reason);

// The automation layer, loaded in this order; a step that throws fails the start.
struct load_step {
    const char* what;
    void (*load)();
};
const std::vector<load_step>& automation_layer();
void load_automation_layer();

// Loads the automation layer, prints the notice, waits 5 s and runs the task list and the
// scheduler; returns only when the start is refused as a duplicate.
void run_without_discord();

}  // namespace source::start_up
