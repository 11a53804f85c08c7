#pragma once
// The uninstall question's three answers: keep the settings, delete everything, cancel.
#include <vector>

#include "dialogs/confirm_dialogs.hpp"

namespace launcher {

std::vector<dialogs::choice_entry> uninstall_choices();

}  // namespace launcher
