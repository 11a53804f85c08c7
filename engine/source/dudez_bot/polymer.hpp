#pragma once
#include <string>

namespace source::dudez_bot::polymer {

// Whether a template can be used at the current window size: it has a screen region there and
// its icon image exists. Reads no screen, logs nothing; an error of the custom region lookup
// other than "not captured" reaches the caller.
bool _tmpl_available(const std::string& name);

}  // namespace source::dudez_bot::polymer
