#pragma once
// The character record `human`, the screen reset and the recovery ladder: the critical-failure
// streak, the state check, the disconnect check and the forced recovery.
#include <string>
#include <string_view>

#include "source/ASA/inventories/inventory.hpp"
#include "source/escalated_error.hpp"

namespace source::ASA::player::player_state {

// What the engine believes of its character; fields change only when the engine does
// something that changes them in the game.
class charecter {
public:
    charecter() = default;

    void crouch();        // Crouch unless already crouched
    void reset_crouch();  // stand up (Run three times) if crouched
    void is_on_bed();     // marker: arrived at a bed by fast travel
    void is_on_tp();      // marker: stands on a teleporter

    inventories::inventory inventory;
    bool crouched = false;
    int weight = 0;
    int health = 0;
    int water = 0;
    int food = 0;
    bool bed = false;
    bool tp = false;
    bool on_bed = false;
    bool on_tp = true;  // the first travel starts as if on a teleporter
};

// The one record, shared by every routine.
extern charecter human;

// Closes the engine's own screens, respawns at the render bed from a bed screen, stands up.
void reset_state();

// --- the ladder ---

inline constexpr int CRITICAL_FAILURE_THRESHOLD = 3;
// Critical failures reported since the last recovery or forced reconnect.
extern int _critical_failure_streak;

// A failed step the caller cannot do without; the third in a row types "reconnect".
void report_critical_failure(const std::string& context);
// The failing step works again: the streak starts over.
void report_recovery();
// Rejoin if disconnected, reset the screens, then leave the pod, refill or restore a crouch.
void check_state();
// Suicide, respawn at the render bed, and the tek pod's enter and leave.
void force_recovery(const std::string& context);
// True when the game had dropped to its menu or crashed and the server was joined again.
bool check_disconnected();

// --- re-entry guard ---
// The ladder, travel and the tek pod call each other while a screen keeps failing. Each
// entry into them holds a recovery_entry; one entry too many logs an ERROR and throws
// recovery_depth_error, which passes every guard up to the scheduler.

inline constexpr int RECOVERY_DEPTH_LIMIT = 8;  // an ordinary bad day nests about 3

class recovery_depth_error : public escalated_error {
public:
    using escalated_error::escalated_error;
};

class recovery_entry {
public:
    explicit recovery_entry(std::string_view operation);
    ~recovery_entry();
    recovery_entry(const recovery_entry&) = delete;
    recovery_entry& operator=(const recovery_entry&) = delete;

    static int depth();  // entries now open on this thread
};

namespace testing {
void reset();  // a fresh record, the streak at 0
}

}  // namespace source::ASA::player::player_state
