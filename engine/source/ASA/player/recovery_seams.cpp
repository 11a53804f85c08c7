#include "source/ASA/player/recovery_seams.hpp"

#include <utility>

#include "source/logs/dudezlogs.hpp"

namespace source::ASA::player::recovery_seams {
namespace {

using source::logs::dudezlogs::logger;

void not_built(const std::string& what) { logger.warning(what); }

services defaults() {
    services s;
    s.player_inventory_open = [] {
        not_built("the player inventory screen is not built yet: the inventory was not opened");
    };
    s.player_inventory_close = [] {
        not_built("the player inventory screen is not built yet: the inventory was not closed");
    };
    s.teleporter_close = [] { not_built("the teleporter screen is not built yet: it was not closed"); };
    s.teleport_not_default = [](const std::string& name) {
        not_built("teleporting is not built yet: no teleport to " + name);
    };
    s.tribelog_close = [] { not_built("the tribe log is not built yet: it was not closed"); };
    s.bed_is_open = [] {
        logger.debug("bed screens are not built yet: no bed screen can be seen");
        return false;
    };
    s.bed_spawn_in = [](const std::string& name) { not_built("bed spawning is not built yet: no respawn at " + name); };
    s.render_flag = [] { return false; };
    s.enter_tekpod = [] { not_built("the tek pod is not built yet: the character did not lie down"); };
    s.leave_tekpod = [] { not_built("the tek pod is not built yet: the character did not leave it"); };
    return s;
}

services installed = defaults();

template <class F>
void keep_or_default(F& member, F& fallback) {
    if (!member) member = std::move(fallback);
}

}  // namespace

void install(services next) {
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
bool render_flag() { return installed.render_flag(); }
void enter_tekpod() { installed.enter_tekpod(); }
void leave_tekpod() { installed.leave_tekpod(); }
}  // namespace render

}  // namespace source::ASA::player::recovery_seams
