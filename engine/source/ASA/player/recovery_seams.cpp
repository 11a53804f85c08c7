/*
 * Sends the calls that the character state and the recovery make into other subsystems through one
 * table of callables, `installed`. The table starts with the real operations, install and
 * restore_defaults replace it whole, and the small functions at the end forward to whatever it
 * holds at that moment. Replacing it takes no lock, so it belongs where no other thread is calling
 * through the table.
 */
#include "source/ASA/player/recovery_seams.hpp"

#include <utility>

#include "source/ASA/player/player_inventory.hpp"
#include "source/ASA/player/tribelog.hpp"
#include "source/ASA/strucutres/bed.hpp"
#include "source/ASA/strucutres/teleporter.hpp"
#include "source/dudez_bot/render.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/utility/seam_defaults.hpp"

namespace source::ASA::player::recovery_seams {
namespace {

using source::logs::dudezlogs::logger;

services defaults() {
    services s;
    // The full path from the global namespace is needed: a plain player_inventory would name the
    // forwarding functions of this namespace, and the default would call itself without end. The
    // lambda also lets the default number of attempts apply, which a bare function pointer would
    // lose.
    s.player_inventory_open = [] { ::source::ASA::player::player_inventory::open(); };
    s.player_inventory_close = [] { ::source::ASA::player::player_inventory::close(); };
    s.teleporter_close = [] { strucutres::teleporter::close(); };
    s.teleport_not_default = [](const std::string& name) { strucutres::teleporter::teleport_not_default(name); };
    s.tribelog_close = [] { ::source::ASA::player::tribelog::close(); };
    s.bed_is_open = [] { return strucutres::bed::is_open(); };
    s.bed_spawn_in = [](const std::string& name) { strucutres::bed::spawn_in(name); };
    // Reads the variable on every call, so the answer follows later changes.
    s.render_flag = [] { return dudez_bot::render::render_flag; };
    s.enter_tekpod = [] { dudez_bot::render::enter_tekpod(); };
    s.leave_tekpod = [] { dudez_bot::render::leave_tekpod(); };
    return s;
}

services installed = defaults();

}  // namespace

// Starts from the real operations and not from the table now in place: setting only bed_is_open
// leaves the other nine real, even if an earlier install had replaced them. A new member needs a
// line here and in defaults(), or it could stay empty and throw when called.
void install(services next) {
    using utility::keep_or_default;
    services fallback = defaults();
    keep_or_default(next.player_inventory_open, fallback.player_inventory_open);
    keep_or_default(next.player_inventory_close, fallback.player_inventory_close);
    keep_or_default(next.teleporter_close, fallback.teleporter_close);
    keep_or_default(next.teleport_not_default, fallback.teleport_not_default);
    keep_or_default(next.tribelog_close, fallback.tribelog_close);
    keep_or_default(next.bed_is_open, fallback.bed_is_open);
    keep_or_default(next.bed_spawn_in, fallback.bed_spawn_in);
    keep_or_default(next.render_flag, fallback.render_flag);
    keep_or_default(next.enter_tekpod, fallback.enter_tekpod);
    keep_or_default(next.leave_tekpod, fallback.leave_tekpod);
    installed = std::move(next);
}

void restore_defaults() { installed = defaults(); }

namespace player_inventory {
void open() { installed.player_inventory_open(); }
void close() { installed.player_inventory_close(); }
}  // namespace player_inventory

namespace teleporter {
void close() { installed.teleporter_close(); }
void teleport_not_default(const std::string& teleporter_name) { installed.teleport_not_default(teleporter_name); }
}  // namespace teleporter

namespace tribelog {
void close() { installed.tribelog_close(); }
}  // namespace tribelog

namespace bed {
bool is_open() { return installed.bed_is_open(); }
void spawn_in(const std::string& bed_name) { installed.bed_spawn_in(bed_name); }
}  // namespace bed

namespace render {
// check_state asks once, after the buff check, and uses that one answer for both of its decisions.
bool render_flag() { return installed.render_flag(); }
void enter_tekpod() { installed.enter_tekpod(); }
void leave_tekpod() { installed.leave_tekpod(); }
}  // namespace render

}  // namespace source::ASA::player::recovery_seams
