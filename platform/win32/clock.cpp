// The clock and the standard streams.
#include "win32/win32_backend.hpp"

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

void win32_backend::sleep(double seconds) {
    if (!(seconds > 0) || !std::isfinite(seconds)) return;
    // Sleep rounds to the scheduler's tick; the steady clock makes sure the whole time passed.
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(seconds));
    while (std::chrono::steady_clock::now() < until) std::this_thread::sleep_until(until);
}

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
        std::FILE* file;
        const char* mode;
    };
    const stream streams[] = {{STD_INPUT_HANDLE, stdin, "r"}, {STD_OUTPUT_HANDLE, stdout, "w"}, {STD_ERROR_HANDLE, stderr, "w"}};
    for (const auto& s : streams) {
        const int descriptor = ::_fileno(s.file);
        const bool has_stream = descriptor >= 0 && ::_get_osfhandle(descriptor) >= 0;
        const bool has_handle = usable(::GetStdHandle(s.id));
        if (has_stream && has_handle) continue;
        if (!has_stream) {
            std::FILE* reopened = nullptr;
            ::freopen_s(&reopened, "NUL", s.mode, s.file);
        }
        if (!has_handle) {
            // The C stream's handle when it has one, so both lead to the same place.
            const int now = ::_fileno(s.file);
            ::HANDLE target = now >= 0 ? reinterpret_cast<::HANDLE>(::_get_osfhandle(now)) : qv_invalid_handle_value;
            if (!usable(target)) {
                target = ::CreateFileW(L"NUL", s.id == STD_INPUT_HANDLE ? GENERIC_READ : GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
            }
            if (usable(target)) ::SetStdHandle(s.id, target);
        }
    }
}

}  // namespace platform::win32
