// The console of a console program: UTF-8 as its output code page, and text for a console
// window written as UTF-16.
#include "win32/win32_backend.hpp"

#include <io.h>

#include <algorithm>
#include <cstdio>

#include "platform/standard_streams.hpp"

namespace platform {

namespace {

// The console behind the C runtime's stream, or nothing when the stream is a pipe, a file or
// absent (GetConsoleMode succeeds on console handles alone).
::HANDLE console_of(std::FILE* stream) {
    const int descriptor = ::_fileno(stream);
    if (descriptor < 0) return nullptr;
    const auto handle = reinterpret_cast<::HANDLE>(::_get_osfhandle(descriptor));
    if (handle == nullptr || handle == qv_invalid_handle_value) return nullptr;
    ::DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode) ? handle : nullptr;
}

void write_console(::HANDLE console, std::string_view utf8) {
    const std::wstring text = win32::wide(std::string(utf8));
    // Pieces of at most 8 K units (older consoles refuse larger writes), never between the
    // two halves of a surrogate pair.
    constexpr std::size_t piece = 8192;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t n = std::min(piece, text.size() - at);
        if (at + n < text.size() && n > 1 && text[at + n - 1] >= 0xD800 && text[at + n - 1] <= 0xDBFF) --n;
        ::DWORD written = 0;
        if (!::WriteConsoleW(console, text.data() + at, static_cast<::DWORD>(n), &written, nullptr) || written == 0) {
            return;
        }
        at += written;
    }
}

}  // namespace

void use_utf8_console() {
    ::SetConsoleOutputCP(CP_UTF8);
}

void write_standard(standard_stream which, std::string_view utf8, bool flush) {
    std::FILE* target = which == standard_stream::output ? stdout : stderr;
    if (const ::HANDLE console = console_of(target)) {
        std::fflush(target);  // what the stream still holds comes first
        write_console(console, utf8);
        return;
    }
    std::fwrite(utf8.data(), 1, utf8.size(), target);
    if (flush) std::fflush(target);
}

}  // namespace platform
