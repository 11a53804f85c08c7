// The file steps of a whole-file write: an access list for the current user alone, and a
// replace that waits a little for another process to let go of the old file.
#include "win32/win32_backend.hpp"

#include <chrono>
#include <thread>
#include <vector>

namespace platform::win32 {

namespace {

std::error_code windows_error(::DWORD code) { return std::error_code(static_cast<int>(code), std::system_category()); }

// The user the process runs as, as a token-user record that holds the SID.
std::vector<unsigned char> current_user() {
    ::HANDLE raw = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) return {};
    const unique_handle token(raw);
    ::DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    if (size == 0 || !::GetTokenInformation(token.get(), TokenUser, user.data(), size, &size)) return {};
    return user;
}

}  // namespace

std::error_code win32_backend::restrict_to_owner(const std::filesystem::path& file) {
    const auto user = current_user();
    if (user.empty()) return windows_error(::GetLastError());
    ::PSID sid = reinterpret_cast<const ::TOKEN_USER*>(user.data())->User.Sid;

    // One entry: the current user, with full access to the file.
    std::vector<unsigned char> acl_bytes(sizeof(::ACL) + sizeof(::ACCESS_ALLOWED_ACE) + ::GetLengthSid(sid));
    auto* acl = reinterpret_cast<::PACL>(acl_bytes.data());
    if (!::InitializeAcl(acl, static_cast<::DWORD>(acl_bytes.size()), ACL_REVISION) ||
        !::AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid)) {
        return windows_error(::GetLastError());
    }
    // Protected: nothing is inherited from the folder, so that entry is the whole list. Set as a
    // descriptor of its own, not through SetNamedSecurityInfoW, which may merge in the folder's.
    ::SECURITY_DESCRIPTOR descriptor;
    if (!::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !::SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) ||
        !::SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
        return windows_error(::GetLastError());
    }
    if (!::SetFileSecurityW(file.c_str(), DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                            &descriptor)) {
        return windows_error(::GetLastError());
    }
    return {};
}

std::error_code win32_backend::replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    // A reader (a virus scanner, an editor, the other program) that holds the old file open
    // makes the move fail for as long as it does; about a second of retries rides that out.
    constexpr int tries = 20;
    constexpr auto pause = std::chrono::milliseconds(50);
    ::DWORD last = ERROR_SUCCESS;
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
        last = ::GetLastError();
        if (last != ERROR_SHARING_VIOLATION && last != ERROR_ACCESS_DENIED && last != ERROR_LOCK_VIOLATION) break;
        if (attempt + 1 < tries) std::this_thread::sleep_for(pause);
    }
    return windows_error(last);
}

std::error_code win32_backend::copy_access(const std::filesystem::path& model, const std::filesystem::path& fresh) {
    // An inherited list is what the folder gives the fresh file too; only a list of the file's
    // own (protected, as restrict_to_owner makes) has to be carried over.
    ::DWORD size = 0;
    ::GetFileSecurityW(model.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
    if (size == 0) return windows_error(::GetLastError());
    std::vector<unsigned char> bytes(size);
    auto* descriptor = reinterpret_cast<::PSECURITY_DESCRIPTOR>(bytes.data());
    if (!::GetFileSecurityW(model.c_str(), DACL_SECURITY_INFORMATION, descriptor, size, &size)) {
        return windows_error(::GetLastError());
    }
    ::SECURITY_DESCRIPTOR_CONTROL control = 0;
    ::DWORD revision = 0;
    if (!::GetSecurityDescriptorControl(descriptor, &control, &revision)) return windows_error(::GetLastError());
    if ((control & SE_DACL_PROTECTED) == 0) return {};
    if (!::SetFileSecurityW(fresh.c_str(), DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                            descriptor)) {
        return windows_error(::GetLastError());
    }
    return {};
}

std::error_code win32_backend::flush_to_disk(const std::filesystem::path& file_or_folder) {
    // A folder's entries: MOVEFILE_WRITE_THROUGH already waits for the move to reach the disk.
    std::error_code ec;
    if (std::filesystem::is_directory(file_or_folder, ec)) return {};
    const unique_handle file(::CreateFileW(file_or_folder.c_str(), GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return windows_error(::GetLastError());
    if (!::FlushFileBuffers(file.get())) return windows_error(::GetLastError());
    return {};
}

std::uint32_t win32_backend::current_process_id() { return ::GetCurrentProcessId(); }

bool win32_backend::process_running(std::uint32_t pid) {
    const unique_handle process(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return ::GetLastError() != ERROR_INVALID_PARAMETER;  // denied: it runs
    return ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

}  // namespace platform::win32

namespace platform {

// Every desktop, the fake one too, reads the real file: no backend is asked. The file time has
// 100 ns steps, where the library's stat-based reading keeps whole seconds.
std::int64_t write_stamp(const std::filesystem::path& file, std::error_code& ec) {
    ::WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) {
        ec = win32::windows_error(::GetLastError());
        return 0;
    }
    ec.clear();
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                     data.ftLastWriteTime.dwLowDateTime);
}

// Made from the outermost missing folder in; a folder made meanwhile by another counts as made.
std::error_code make_folders(const std::filesystem::path& folder) {
    if (folder.empty()) return {};
    const ::DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
    const std::filesystem::path parent = folder.parent_path();
    if (parent != folder && parent != folder.root_path() && !parent.empty()) {
        if (const auto ec = make_folders(parent)) return ec;
    }
    if (::CreateDirectoryW(folder.c_str(), nullptr)) return {};
    const ::DWORD error = ::GetLastError();
    const ::DWORD now = ::GetFileAttributesW(folder.c_str());
    if (error == ERROR_ALREADY_EXISTS && now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY)) return {};
    return win32::windows_error(error);
}

}  // namespace platform
