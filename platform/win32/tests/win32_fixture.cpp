#include "win32_fixture.hpp"

#include <fstream>
#include <sstream>

namespace win32_test {

namespace fs = std::filesystem;

fs::path helper_program() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path() / "win32_test_helper.exe";
}

std::string helper_program_utf8() {
    const std::wstring w = helper_program().wstring();
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
    return out;
}

void win32_test_case::SetUp() {
    platform::install(platform::make_desktop_backend());
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = fs::temp_directory_path() / ("qv_win32_" + std::string(info->test_suite_name()) + "_" + info->name());
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
}

void win32_test_case::TearDown() {
    std::error_code ec;
    fs::remove_all(folder, ec);
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool wait_for_file(const fs::path& p, std::chrono::milliseconds limit) {
    return eventually([&] { return fs::exists(p); }, limit);
}

process_watch::process_watch(DWORD pid)
    : handle(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)) {}

process_watch::~process_watch() {
    if (handle) CloseHandle(handle);
}

bool process_watch::ended_within(DWORD milliseconds) const {
    return handle && WaitForSingleObject(handle, milliseconds) == WAIT_OBJECT_0;
}

DWORD process_watch::exit_code() const {
    DWORD code = 0;
    if (!handle || !GetExitCodeProcess(handle, &code)) return 0xFFFFFFFF;
    return code;
}

}  // namespace win32_test
