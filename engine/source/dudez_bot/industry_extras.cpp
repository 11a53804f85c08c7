// Element shards at the megalabs; element, electronics and tek ceilings at the replicator.
// Each station is pulled before it is queued; nothing waits for a queue to run down.
#include <array>

#include "source/dudez_bot/industry.hpp"
#include "source/dudez_bot/industry_seams.hpp"
#include "source/dudez_bot/polymer.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/settings.hpp"

namespace source::dudez_bot::industry {
namespace {

using logs::dudezlogs::logger;

const industry_seams::services& svc() { return industry_seams::current(); }

// The pointer to member lets one loop read a different on/off setting for each item at the moment
// it is needed, so a changed setting counts from the next pass.
struct replicator_extra {
    const char* key;  // also the search term
    bool settings::record::*setting;
    const char* slot_icon;
    std::int64_t queue_target;
    const char* not_queued;
};

// Items are pulled and queued in this order. The target is turned into Craft All rounds of 100 by
// craft_by_key(), so element's 100 means a single round.
const std::array<replicator_extra, 3> REPLICATOR_EXTRAS{{
    {"element", &settings::record::industry_element_enabled, "element_icon_replicator", 100,
     "queue_replicator_extras(): element wasn't craftable this round (not enough shards)"},
    {"electronics", &settings::record::industry_electronics_enabled, "electronics_icon_replicator",
     polymer::CRAFT_QUEUE_TARGET, "queue_replicator_extras(): electronics wasn't craftable this round"},
    {"tek ceiling", &settings::record::industry_tek_ceiling_enabled, "tek_ceiling_icon_replicator",
     TEK_CEILING_QUEUE_TARGET, "queue_replicator_extras(): tek ceiling wasn't craftable this round"},
}};

bool shards_on() { return settings::current().industry_element_shard_enabled; }

}  // namespace

// An empty map means there is nothing to deposit, whether the inventory was closed, the setting
// off, the queue busy or no stack found.
crafted_map pull_megalab_extras() {
    if (!svc().inventory_is_open() || !shards_on()) return {};
    // The queue can be seen only if its template exists; without one the pull goes ahead
    // unchecked.
    if (svc().tmpl_available("cancel_queue") && svc().check_template_no_bounds("cancel_queue", 0.7, 0, 0)) {
        // Shards still crafting are unstable: no dedi takes them and the next drop loses them.
        logger.info("pull_megalab_extras(): megalab queue still running - leaving the shards for the next round");
        return {};
    }
    // With verify off, true means that crafted stacks were counted and a transfer was made, not
    // that the structure was seen empty afterwards.
    if (polymer::pull_and_verify("element shard", "", false)) return {{"element shard", true}};
    return {};
}

// True means that at least one Craft All click was counted as queued; it says nothing about the
// crafting being finished.
bool queue_megalab_extras() {
    if (!svc().inventory_is_open() || !shards_on()) return false;
    if (polymer::craft_by_key("unstable element shard", {.station = "megalab",
                                                        .slot_icon = "unstable_element_shard_icon",
                                                        .queue_target = SHARD_QUEUE_TARGET})) {
        return true;
    }
    logger.info("queue_megalab_extras(): unstable element shard wasn't craftable this round - nothing queued");
    return false;
}

// The "_replicator" suffix picks this station's own templates and slots. Items that are switched
// off or not found get no key, which deposit_extra_resources() takes as nothing to deposit.
crafted_map pull_replicator_extras() {
    crafted_map crafted;
    if (!svc().inventory_is_open()) return crafted;
    for (const auto& extra : REPLICATOR_EXTRAS) {
        if (!(settings::current().*extra.setting)) continue;
        if (polymer::pull_and_verify(extra.key, "_replicator", false)) crafted[extra.key] = true;
    }
    return crafted;
}

void queue_replicator_extras() {
    if (!svc().inventory_is_open()) return;
    for (const auto& extra : REPLICATOR_EXTRAS) {
        if (!(settings::current().*extra.setting)) continue;
        // A failed item is logged and the loop goes on, so missing materials for element do not
        // keep electronics or tek ceilings from being queued.
        if (!polymer::craft_by_key(extra.key, {.station = "replicator",
                                               .slot_icon = extra.slot_icon,
                                               .queue_target = extra.queue_target})) {
            logger.info(extra.not_queued);
        }
    }
}

}  // namespace source::dudez_bot::industry
