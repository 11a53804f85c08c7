#pragma once
// The base of the inventory objects: the player's inventory screen as an object. Objects hold
// nothing; every operation tests the screen through the object's own is_open, so a class that
// redefines it changes what all of them test. Unlike the module's close, this close runs no
// closing sleep.
#include <string>

#include "source/ASA/config.hpp"

namespace source::ASA::inventories {

class inventory {
public:
    inventory() = default;
    virtual ~inventory() = default;
    inventory(const inventory&) = default;
    inventory& operator=(const inventory&) = default;

    virtual bool is_open();  // template "inventory" above 0.7
    virtual void open(int attempts = config::inventory_open_attempts);    // presses ShowMyInventory
    virtual void close(int attempts = config::inventory_close_attempts);  // clicks at once, no sleep after
    virtual void search_in_inventory(const std::string& item);
    virtual void drop_all_inv();
    virtual void transfer_all_inventory();
};

}  // namespace source::ASA::inventories
