// The clock and the standard streams.
#include "win32/win32_backend.hpp"

#include "src/long_sleep.hpp"

#include <fcntl.h>
#include <io.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <thread>

namespace platform::win32 {

double win32_backend::time_now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double win32_backend::monotonic() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void win32_backend::sleep(double seconds) { detail::sleep_saturated(seconds); }

std::string win32_backend::format_local_time(double epoch_seconds, const std::string& format) {
    const auto t = static_cast<std::time_t>(std::floor(epoch_seconds));
    std::tm parts{};
    if (::localtime_s(&parts, &t) != 0) return {};
    char buffer[256];
    const std::size_t n = std::strftime(buffer, sizeof buffer, format.c_str(), &parts);
    return std::string(buffer, n);
}

namespace {

bool usable(::HANDLE h) { return h != nullptr && h != qv_invalid_handle_value; }

}  // namespace

void win32_backend::ensure_standard_streams() {
    struct stream {
        ::DWORD id;
        int descriptor;
        std::FILE* file;
        int open_flags;
        const char* mode;
    };
    const stream streams[] = {
        {STD_INPUT_HANDLE, 0, stdin, _O_RDONLY | _O_BINARY, "r"},
        {STD_OUTPUT_HANDLE, 1, stdout, _O_WRONLY | _O_BINARY, "w"},
        {STD_ERROR_HANDLE, 2, stderr, _O_WRONLY | _O_BINARY, "w"},
    };
    for (const auto& s : streams) {
        // The descriptor first, so that a file opened later cannot take its number.
        if (::_get_osfhandle(s.descriptor) < 0) {
            const int nul = ::_open("NUL", s.open_flags);
            if (nul >= 0 && nul != s.descriptor) {
                ::_dup2(nul, s.descriptor);
                ::_close(nul);
            }
        }
        if (::_fileno(s.file) < 0) {
            std::FILE* reopened = nullptr;
            ::freopen_s(&reopened, "NUL", s.mode, s.file);
        }
        if (!usable(::GetStdHandle(s.id))) {
            const auto h = reinterpret_cast<::HANDLE>(::_get_osfhandle(s.descriptor));
            if (usable(h)) ::SetStdHandle(s.id, h);
        }
    }
}

}  // namespace platform::win32
