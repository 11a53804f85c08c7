#pragma once
// The palette in force and what was copied from it after the theme step; one record per run.
#include <optional>
#include <string>

#include "constants/class_constants.hpp"
#include "constants/palette.hpp"

namespace launcher::detail {

struct theme_state_record {
    palette_colours palette = ark_palette();
    std::string theme;
    bool settled = false;
    std::optional<class_constants::colours> class_colours;  // taken on first use after the theme step
};

theme_state_record& theme_state();

}  // namespace launcher::detail
