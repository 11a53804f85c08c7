#include <windows.h>

#include "platform/standard_streams.hpp"

namespace platform {

void use_utf8_console() {
    ::SetConsoleOutputCP(CP_UTF8);
}

}  // namespace platform
