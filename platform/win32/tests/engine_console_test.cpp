// The engine's printed lines under Windows: a console window of their own shows the Arabic text
// as written (read back with ReadConsoleOutputCharacterW), a file gets the exact UTF-8 bytes.
// The lines are written by a child, this program started again, with a console or a file as
// its standard output and error.
#include "source/console_output.hpp"
#include "platform/standard_streams.hpp"

#include <windows.h>
// after it
#include <shellapi.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A notice line and an error line as the engine prints them: Arabic with Latin runs.
const std::string notice = "\xd8\xaa\xd9\x85\xd8\xaa \xd8\xa5\xd8\xb6\xd8\xa7\xd9\x81\xd8\xa9 PEGO01 "
                           "\xd9\x84\xd9\x82\xd8\xa7\xd8\xa6\xd9\x85\xd8\xa9 \xd8\xa7\xd9\x84\xd8\xa7\xd9\x86\xd8\xaa\xd8\xb8\xd8\xa7\xd8\xb1";
const std::string failure = "ERROR: \xd8\xaf\xd9\x82\xd8\xa9 98% \xd9\x85\xd8\xa7 \xd8\xaa\xd9\x83\xd9\x81\xd9\x8a";

std::string utf8(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// The child: the engine's start-up call and its two lines; then, on a console, its first rows
// as the console holds them, one line each in REPORT (UTF-8).
int write_lines(const std::wstring& report) {
    platform::use_utf8_console();
    source::console_output::print_line(notice, true);
    source::console_output::print_error_line(failure);
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (console == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(console, &info)) return 0;  // no console
    std::ofstream out(fs::path(report), std::ios::binary);
    for (SHORT row = 0; row < 2; ++row) {
        std::wstring cells(static_cast<std::size_t>(info.dwSize.X), L' ');
        DWORD read = 0;
        if (!ReadConsoleOutputCharacterW(console, cells.data(), static_cast<DWORD>(cells.size()), COORD{0, row}, &read)) {
            return 3;
        }
        cells.resize(read);
        while (!cells.empty() && cells.back() == L' ') cells.pop_back();
        out << utf8(cells) << '\n';
    }
    CloseHandle(console);
    return out ? 0 : 4;
}

class EngineConsole : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("qv_console_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::error_code ec;
        fs::remove_all(folder, ec);
        fs::create_directories(folder);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // Starts the child and waits for its end; its exit code.
    DWORD run_child(DWORD flags, HANDLE output) {
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring command = L"\"" + std::wstring(self) + L"\" --write-lines \"" + (folder / "rows.txt").wstring() + L"\"";
        STARTUPINFOW start{};
        start.cb = sizeof start;
        if (output != nullptr) {
            start.dwFlags = STARTF_USESTDHANDLES;
            start.hStdInput = nullptr;
            start.hStdOutput = output;
            start.hStdError = output;
        }
        PROCESS_INFORMATION child{};
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, output != nullptr, flags, nullptr, nullptr, &start,
                            &child)) {
            ADD_FAILURE() << "the child did not start: " << GetLastError();
            return 99;
        }
        CloseHandle(child.hThread);
        DWORD code = 98;
        if (WaitForSingleObject(child.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(child.hProcess, &code);
        else TerminateProcess(child.hProcess, 98);
        CloseHandle(child.hProcess);
        return code;
    }

    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path folder;
};

TEST_F(EngineConsole, AConsoleWindowShowsTheArabicLinesAsWritten) {
    ASSERT_EQ(run_child(CREATE_NEW_CONSOLE, nullptr), 0u);
    EXPECT_EQ(read(folder / "rows.txt"), notice + "\n" + failure + "\n");
}

TEST_F(EngineConsole, AFileGetsTheExactBytes) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const fs::path file = folder / "output.txt";
    const HANDLE output = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(output, INVALID_HANDLE_VALUE);
    const DWORD code = run_child(DETACHED_PROCESS, output);
    CloseHandle(output);
    ASSERT_EQ(code, 0u);
    // The C runtime's text mode ends each line with CR LF, as it always has.
    EXPECT_EQ(read(file), notice + "\r\n" + failure + "\r\n");
    EXPECT_FALSE(fs::exists(folder / "rows.txt"));
}

}  // namespace

int main(int argc, char** argv) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments != nullptr && count == 3 && std::wstring(arguments[1]) == L"--write-lines") {
        return write_lines(arguments[2]);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
