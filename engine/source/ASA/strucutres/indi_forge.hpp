#pragma once
// The industrial forge's inventory object: a structure inventory that can switch the forge
// back on.
#include "source/ASA/inventories/structures.hpp"

namespace source::ASA::strucutres::indi_forge {

class forge : public inventories::structures::structure_inventory {
public:
    forge() = default;

    // When the switch-off button does not show: an ERROR record and one click on the switch.
    virtual void turn_on();
    virtual void open_forge();  // this object's open
};

}  // namespace source::ASA::strucutres::indi_forge
