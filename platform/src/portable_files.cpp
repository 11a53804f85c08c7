// The std::filesystem forms of the file steps, for POSIX and the fake desktop.
#include "src/portable_files.hpp"

#include <chrono>

#include "platform/files.hpp"

#ifdef _WIN32
#include <process.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace platform::portable {
namespace fs = std::filesystem;

std::error_code restrict_to_owner(const fs::path& file) {
    std::error_code ec;
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    return ec;
}

std::error_code replace_file(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return ec;
}

std::error_code copy_access(const fs::path& model, const fs::path& fresh) {
    std::error_code ec;
    const fs::perms bits = fs::status(model, ec).permissions();
    if (ec) return ec;
    fs::permissions(fresh, bits & fs::perms::mask, fs::perm_options::replace, ec);
    return ec;
}

std::error_code flush_to_disk(const fs::path& file_or_folder) {
#ifdef _WIN32
    (void)file_or_folder;  // the fake desktop's files under Windows: nothing to prove there
    return {};
#else
    const int fd = ::open(file_or_folder.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {errno, std::generic_category()};
    int code = 0;
    while (::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        // Some file systems cannot sync a folder; their rename is as durable as they make it.
        if (errno != EINVAL && errno != ENOTSUP) code = errno;
        break;
    }
    ::close(fd);
    return code != 0 ? std::error_code(code, std::generic_category()) : std::error_code();
#endif
}

std::uint32_t current_process_id() {
#ifdef _WIN32
    return static_cast<std::uint32_t>(::_getpid());
#else
    return static_cast<std::uint32_t>(::getpid());
#endif
}

#ifndef _WIN32
bool process_running(std::uint32_t pid) {
    if (pid == 0 || pid > static_cast<std::uint32_t>(INT32_MAX)) return false;
    // A process of another user answers EPERM: it runs all the same.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}
#endif

}  // namespace platform::portable

#ifndef _WIN32
namespace platform {

// Every desktop, the fake one too, reads the real file: no backend is asked.
std::int64_t write_stamp(const std::filesystem::path& file, std::error_code& ec) {
    const auto since = std::filesystem::last_write_time(file, ec).time_since_epoch();
    return std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(since).count();
}

std::error_code make_folders(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return ec;
}

}  // namespace platform
#endif
