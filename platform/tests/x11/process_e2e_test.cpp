// The game as Proton runs it: a Wine loader whose command line names the Windows program.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e_fixture.hpp"

namespace x11_test {
namespace {

namespace fs = std::filesystem;
using namespace platform;

std::string windows_path(const fs::path& unix_path) {
    std::string s = "Z:" + unix_path.string();
    for (auto& c : s) c = c == '/' ? '\\' : c;
    return s;
}

// The game processes under the folder: programs of that name elsewhere (another test's
// stand-in, a game really running) are not this test's.
std::vector<process_info> games_under(const fs::path& folder) {
    auto found = find_processes_by_name("ArkAscended.exe");
    std::erase_if(found, [&](const process_info& p) { return p.executable_path.rfind(folder.string() + "/", 0) != 0; });
    return found;
}

TEST_F(with_window_manager, TheGameProcessIsFoundByNameAndPathAndTerminated) {
    const fs::path game_folder = session.folder() / "steamapps" / "common" / "ARK Survival Ascended";
    const fs::path binaries = game_folder / "ShooterGame" / "Binaries" / "Win64";
    const fs::path loader = session.folder() / "proton" / "files" / "bin" / "wine64-preloader";
    fs::create_directories(binaries);
    fs::create_directories(loader.parent_path());
    fs::copy_file(test_window_program(), loader);
    const fs::path exe = binaries / "ArkAscended.exe";

    auto game = session.open_window({.shown_name = windows_path(exe), .program = loader});
    const auto found = games_under(session.folder());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].pid, static_cast<std::uint32_t>(game.pid()));
    EXPECT_EQ(found[0].executable_path, exe.string());
    EXPECT_EQ(process_executable_path(found[0].pid), exe.string());
    // Four folders up from the executable is the game's own folder.
    EXPECT_EQ(fs::path(found[0].executable_path).parent_path().parent_path().parent_path().parent_path(), game_folder);

    const HWND hwnd = window_of(game.pid());
    ASSERT_NE(hwnd, 0u);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    EXPECT_EQ(owner, found[0].pid);

    EXPECT_TRUE(terminate_process(owner, 1));
    EXPECT_TRUE(game.process().wait(5000ms).has_value());
    EXPECT_TRUE(eventually([&] { return !IsWindow(hwnd); }));
    EXPECT_TRUE(games_under(session.folder()).empty());
    EXPECT_FALSE(terminate_process(owner, 1));
    EXPECT_EQ(last_process_error(), process_error::no_such_process);
}

TEST_F(with_window_manager, TheDesktopHasNoCodeSigningCheckAndRefusesEveryFile) {
    // Linux checks no Authenticode signatures: nothing passes, not even the test's own program.
    EXPECT_FALSE(code_signing_available());
    EXPECT_FALSE(verify_code_signature(test_window_program(), "Some Publisher"));
}

}  // namespace
}  // namespace x11_test
