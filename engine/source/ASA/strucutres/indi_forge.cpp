/*
 * Clicks a fixed pixel to restart the forge when its switch-off button is not found, and opens it
 * through the inherited open.
 */
#include "source/ASA/strucutres/indi_forge.hpp"

#include "source/logs/dudezlogs.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/windows.hpp"

namespace source::ASA::strucutres::indi_forge {
namespace {

// The switch's pixel, the same at every window size.
constexpr int SWITCH_X = 1270;
constexpr int SWITCH_Y = 1175;

}  // namespace

void forge::turn_on() {
    // Only the button is looked for, not the forge's screen, so call this with the forge open.
    if (utility::template_::check_template("turn_off", 0.8)) return;
    logs::dudezlogs::logger.error("indi forge was turnt off we are turning it back on");
    utility::windows::click(SWITCH_X, SWITCH_Y);
}

void forge::open_forge() { open(); }

}  // namespace source::ASA::strucutres::indi_forge
