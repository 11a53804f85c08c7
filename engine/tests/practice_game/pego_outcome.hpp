#pragma once
// What every road of the pego visit finds in the world's saved state at its end.
#include <gtest/gtest.h>

#include "scenario.hpp"

namespace practice {

// The pego emptied, its twelve crystals opened and sorted into the dedicated storages, nothing
// left on the character.
inline void expect_pego_sorted(const json& state) {
    const auto& structures = state.at("structures");
    EXPECT_EQ(structures.at("pego1").value("crystal", 0L), 0);
    EXPECT_EQ(structures.at("dedi_gunpowder").value("gunpowder", 0L), 24);
    EXPECT_EQ(structures.at("dedi_metal").value("metal", 0L), 36);
    EXPECT_EQ(structures.at("dedi_pearl").value("pearl", 0L), 12);
    EXPECT_TRUE(state.at("carried").empty()) << state.dump();
}

}  // namespace practice
