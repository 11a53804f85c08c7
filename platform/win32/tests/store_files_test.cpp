// common/'s whole-file writes on Windows: the owner-only access list and the bounded replace.
#include "win32_fixture.hpp"

#include "common/json_store.hpp"

#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace win32_test;
namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

class StoreFiles : public win32_test_case {};

std::vector<unsigned char> current_user_sid() {
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    GetTokenInformation(token, TokenUser, user.data(), size, &size);
    CloseHandle(token);
    const PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    const auto* bytes = static_cast<const unsigned char*>(sid);
    return std::vector<unsigned char>(bytes, bytes + GetLengthSid(sid));
}

// Wine keeps no access lists of its own for files: it answers from the Unix file mode, with a
// SYSTEM entry always added and no protection flag.
bool under_wine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

TEST_F(StoreFiles, TheTokenFileGrantsTheCurrentUserAlone) {
    const fs::path settings = folder / "settings.json";
    common::write_json(settings, common::json{{"token", "secret"}}, {.owner_only = true});
    EXPECT_EQ(common::read_json(settings).document["token"], "secret");

    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW(settings.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    &dacl, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(dacl, nullptr);
    const auto user = current_user_sid();
    PSID system = nullptr;
    ConvertStringSidToSidW(L"S-1-5-18", &system);
    ACL_SIZE_INFORMATION sizes{};
    GetAclInformation(dacl, &sizes, sizeof sizes, AclSizeInformation);
    bool user_has_it = false;
    for (DWORD i = 0; i < sizes.AceCount; ++i) {
        void* entry = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, &entry));
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        ASSERT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        PSID who = &allowed->SidStart;
        if (EqualSid(who, const_cast<unsigned char*>(user.data()))) {
            user_has_it = (allowed->Mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS;
        } else {
            EXPECT_TRUE(under_wine() && EqualSid(who, system)) << "entry " << i << " grants someone else";
        }
    }
    EXPECT_TRUE(user_has_it);
    if (!under_wine()) {
        EXPECT_EQ(sizes.AceCount, 1u);
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        GetSecurityDescriptorControl(descriptor, &control, &revision);
        EXPECT_TRUE(control & SE_DACL_PROTECTED);  // nothing inherited from the folder
    }
    LocalFree(system);
    LocalFree(descriptor);

    // A file without the option keeps what the folder gives it: there, others may read.
    common::write_json(folder / "plain.json", common::json::object());
    ASSERT_EQ(GetNamedSecurityInfoW((folder / "plain.json").c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                    nullptr, &dacl, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    GetAclInformation(dacl, &sizes, sizeof sizes, AclSizeInformation);
    EXPECT_GT(sizes.AceCount, under_wine() ? 2u : 1u);
    LocalFree(descriptor);
}

// Another program reading the old file: open without leave to delete or rename it.
HANDLE hold(const fs::path& p) {
    return CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::size_t entries(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST_F(StoreFiles, AWriteOverAFileHeldOpenFailsAfterTheBoundedRetryAndKeepsTheOldFile) {
    const fs::path file = folder / "stations.json";
    common::write_json(file, common::json{{"old", true}});
    const std::string old_text = read_file(file);
    HANDLE reader = hold(file);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    const auto start = clock_type::now();
    EXPECT_THROW(common::write_json(file, common::json{{"new", true}}), common::write_error);
    const auto waited = clock_type::now() - start;
    CloseHandle(reader);
    EXPECT_GE(waited, std::chrono::milliseconds(800));
    EXPECT_LT(waited, std::chrono::seconds(10));
    EXPECT_EQ(read_file(file), old_text);
    EXPECT_EQ(entries(folder), 1u);  // the temporary file is gone
}

// Windows' own text of an error, made UTF-8 by Windows itself, without its closing stop.
std::string windows_text(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text(buffer, n);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' || text.back() == L'.')) {
        text.pop_back();
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

bool valid_utf8(const std::string& text) {
    return text.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                               nullptr, 0) > 0;
}

std::string hex(const std::string& bytes) {
    std::string out;
    char two[4];
    for (const unsigned char b : bytes) {
        std::snprintf(two, sizeof two, "%02x ", b);
        out += two;
    }
    return out;
}

// The store's text is what the launcher's "could not save" message shows. The standard
// library's message() of a Windows error is in the ANSI code page, so this runs a second time
// under an Arabic one (code page 1256), where Windows' text is Arabic.
TEST_F(StoreFiles, AFailedWriteSaysWhyInWindowsOwnWordsAsUtf8) {
    if (const char* expected = std::getenv("QV_EXPECT_ANSI_CODE_PAGE")) {
        ASSERT_EQ(GetACP(), std::stoul(expected)) << "the locale of this run did not reach Wine";
    }
    const fs::path file = folder / "stations.json";
    common::write_json(file, common::json{{"old", true}});
    HANDLE reader = hold(file);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    std::string message;
    try {
        common::write_json(file, common::json{{"new", true}});
    } catch (const common::write_error& e) {
        message = e.what();
    }
    CloseHandle(reader);
    // A rename over a file another handle holds is refused as a sharing violation or as access
    // denied (Wine's answer), in the system's own words either way.
    std::string why;
    for (const DWORD code : {DWORD{ERROR_SHARING_VIOLATION}, DWORD{ERROR_ACCESS_DENIED}}) {
        const std::string text = windows_text(code);
        ASSERT_FALSE(text.empty());
        if (message.ends_with(": replacing the file failed: " + text)) why = text;
    }
    EXPECT_TRUE(valid_utf8(message)) << hex(message);
    EXPECT_FALSE(why.empty()) << message << "\n" << hex(message);
    if (GetACP() == 1256) {
        EXPECT_NE(why.find("\xd8\xa7\xd9\x84"), std::string::npos) << hex(why);  // Arabic: its article
    }
}

TEST_F(StoreFiles, AWriteLandsWhenTheOtherHandleClosesWithinTheRetry) {
    const fs::path file = folder / "stations.json";
    common::write_json(file, common::json{{"old", true}});
    HANDLE reader = hold(file);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    std::thread closer([reader] {
        Sleep(300);
        CloseHandle(reader);
    });
    EXPECT_NO_THROW(common::write_json(file, common::json{{"new", true}}));
    closer.join();
    EXPECT_EQ(common::read_json(file).document, (common::json{{"new", true}}));
    EXPECT_EQ(entries(folder), 1u);
}

}  // namespace
