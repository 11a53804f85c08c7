// The file steps of a whole-file write: an access list for the current user alone, and a
// replace that waits a little for another process to let go of the old file.

#include "win32/win32_backend.hpp"
// after the layer's headers
#include <aclapi.h>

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

    ::EXPLICIT_ACCESS_W grant{};
    grant.grfAccessPermissions = GENERIC_ALL;
    grant.grfAccessMode = SET_ACCESS;
    grant.grfInheritance = NO_INHERITANCE;
    grant.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    grant.Trustee.TrusteeType = TRUSTEE_IS_USER;
    grant.Trustee.ptstrName = static_cast<wchar_t*>(sid);
    ::PACL acl = nullptr;
    const ::DWORD made = ::SetEntriesInAclW(1, &grant, nullptr, &acl);
    if (made != ERROR_SUCCESS) return windows_error(made);

    // Protected: nothing is inherited from the folder, so the user above is the only entry.
    std::wstring name = file.wstring();
    const ::DWORD set = ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                                nullptr, nullptr, acl, nullptr);
    ::LocalFree(acl);
    return set == ERROR_SUCCESS ? std::error_code{} : windows_error(set);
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

}  // namespace platform::win32
