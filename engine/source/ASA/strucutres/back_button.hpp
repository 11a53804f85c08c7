#pragma once
// The back button that the teleporter and the bed screens share.
#include <functional>
#include <source_location>
#include <string>

namespace source::ASA::strucutres::back_button {

// Clicks the back button until `is_open` answers no, at most `attempts` times, 0.2 s x lag
// after each click. A last click that closed the screen is no failure; `screen` names it in
// the records, which carry `where` as their function.
void close(const std::string& screen, const std::function<bool()>& is_open, int attempts,
           std::source_location where);

}  // namespace source::ASA::strucutres::back_button
