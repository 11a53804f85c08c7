#pragma once
// The base inventory-screen class. The character record owns one; the screen operations of
// the inventories come with the inventory screens, which are not built yet.
namespace source::ASA::inventories {

class inventory {
public:
    inventory() = default;
};

}  // namespace source::ASA::inventories
