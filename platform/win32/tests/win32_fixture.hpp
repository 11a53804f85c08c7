#pragma once
// What the Windows tests share: the backend installed fresh, handles in the layer's form,
// the helper program and a private folder.
//
// The layer's headers come before <windows.h>, whose macros share names with the layer's constants.
#include "platform/platform.hpp"
#include "platform/utf.hpp"
#include "test_window.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace win32_test {

inline platform::HWND layer(HWND h) { return reinterpret_cast<platform::HWND>(h); }
inline HWND native(platform::HWND h) { return reinterpret_cast<HWND>(h); }

// The helper program, beside the test program.
std::filesystem::path helper_program();
std::string helper_program_utf8();

// Installs the Windows backend; each test gets a folder of its own.
class win32_test_case : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path folder;
};

std::string read_file(const std::filesystem::path& p);
// Waits for a file that a helper writes whole (it writes a temporary file and renames it).
bool wait_for_file(const std::filesystem::path& p, std::chrono::milliseconds limit = std::chrono::seconds(15));

// A process opened to wait for it and read its exit code.
struct process_watch {
    explicit process_watch(DWORD pid);
    ~process_watch();
    process_watch(const process_watch&) = delete;
    process_watch& operator=(const process_watch&) = delete;
    bool ended_within(DWORD milliseconds) const;
    DWORD exit_code() const;
    HANDLE handle;
};

}  // namespace win32_test
