#include "platform/standard_streams.hpp"

namespace platform {

// Terminals take the bytes as they come; the engine writes UTF-8.
void use_utf8_console() {}

}  // namespace platform
