#pragma once
// The US-English keyboard as Windows describes it: character to virtual key (with the
// shift state in the high byte) and virtual key to set-1 scan code.
#include "platform/types.hpp"

namespace platform {

SHORT us_vk_key_scan(char ch);
UINT us_scan_code(UINT vk);
inline constexpr HKL EN_US_LAYOUT = 0x04090409;

}  // namespace platform
