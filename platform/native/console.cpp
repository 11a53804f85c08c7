#include "platform/standard_streams.hpp"

#include <cstdio>

namespace platform {

// Terminals take the bytes as they come; the engine writes UTF-8.
void use_utf8_console() {}

void write_standard(standard_stream which, std::string_view utf8, bool flush) {
    std::FILE* target = which == standard_stream::output ? stdout : stderr;
    std::fwrite(utf8.data(), 1, utf8.size(), target);
    if (flush) std::fflush(target);
}

}  // namespace platform
