#pragma once
// A structure's or creature's inventory screen as an object: the structure open replaces the
// base's, the structure side's operations are added, and the base's test, close and player
// side are kept.
#include <string>

#include "source/ASA/inventories/inventory.hpp"
#include "source/ASA/inventories/screen_loops.hpp"

namespace source::ASA::inventories::structures {

// The structure's top row at 2560x1440.
inline constexpr screen_loops::slot_row inv_slots{.x = 1660, .y = 320, .distance = 125};

class structure_inventory : public inventory {
public:
    structure_inventory() = default;

    // Presses AccessInventory, with a state check after every miss.
    void open(int attempts = config::inventory_open_attempts) override;
    virtual void search_in_object(const std::string& item);
    virtual void drop_all_obj();
    virtual void transfer_all_from();
    virtual void popcorn_top_row();
};

}  // namespace source::ASA::inventories::structures
