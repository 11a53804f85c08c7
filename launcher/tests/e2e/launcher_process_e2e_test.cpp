// The launcher program itself, started as its user starts it, on a desktop of its own (Xvfb with
// openbox): the X11 layer and the toolkit set up in the program's own order, and the program's
// whole exit, static objects included.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "file_bytes.hpp"
#include "x_probe.hpp"
#include "x_session.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using launcher_e2e::read;
using launcher_e2e::write;

// An installation folder holding a copy of the program (it finds its files beside itself), and a
// runtime folder of its own, where it keeps its hotkey log.
class LauncherProgram {
public:
    LauncherProgram() : session_(true) {
        folder_ = session_.folder() / "install";
        runtime_ = session_.folder() / "runtime";
        fs::create_directories(json_files());
        fs::create_directories(runtime_);
        fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
        std::error_code ec;
        fs::create_hard_link(QV_LAUNCHER_PROGRAM, program(), ec);
        if (ec) fs::copy_file(QV_LAUNCHER_PROGRAM, program());
    }

    x11_test::x_session& session() { return session_; }
    fs::path json_files() const { return folder_ / "bot" / "json_files"; }
    fs::path hotkey_log() const { return runtime_ / "torvanekbot_hotkeys.log"; }

    x11_test::child start() {
        auto env = session_.env();
        env.push_back("XDG_RUNTIME_DIR=" + runtime_.string());
        env.push_back("QT_QPA_PLATFORM=xcb");
        return x11_test::child(x11_test::child::options{{program().string()}, {}, env, false, false});
    }

private:
    fs::path program() const { return folder_ / "TORVANEKBOT"; }

    x11_test::x_session session_;
    fs::path folder_;
    fs::path runtime_;
};

// A client of the manager shown with a title that holds this text.
std::optional<Window> shown_window(x11_test::x_probe& probe, const std::string& title) {
    for (Window w : probe.stacking_bottom_up()) {
        XWindowAttributes a{};
        const auto name = probe.text_property(w, "_NET_WM_NAME");
        if (name && name->find(title) != std::string::npos && XGetWindowAttributes(probe.display(), w, &a) &&
            a.map_state == IsViewable) {
            return w;
        }
    }
    return std::nullopt;
}

struct unusable_file {
    const char* what;
    const char* file;   // in json_files
    const char* bytes;  // nullptr: a folder in its place
};

void PrintTo(const unusable_file& c, std::ostream* out) { *out << c.what; }

// The probes look at windows that may go at any time.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

class AnUnusableFile : public ::testing::TestWithParam<unusable_file> {
protected:
    void SetUp() override { XSetErrorHandler(ignore_errors); }
};

// The box is answered as its user answers it: the Return key on the real keyboard.
TEST_P(AnUnusableFile, EndsTheProgramWithOneOnceItsBoxIsAnswered) {
    const auto& c = GetParam();
    LauncherProgram launcher;
    const fs::path file = launcher.json_files() / c.file;
    if (c.bytes) {
        write(file, c.bytes);
    } else {
        fs::create_directories(file);
    }
    auto program = launcher.start();
    x11_test::x_probe probe(launcher.session().display());
    std::optional<Window> box;
    ASSERT_TRUE(x11_test::eventually([&] { return (box = shown_window(probe, "TORVANEKBOT")).has_value(); }, 30s))
        << "no box was shown";
    EXPECT_TRUE(program.running()) << "the program ended before its box was answered";
    Display* d = probe.display();
    std::optional<int> status;
    for (int attempt = 0; attempt < 40 && !status; ++attempt) {
        if (shown_window(probe, "TORVANEKBOT")) {
            XSetInputFocus(d, *box, RevertToParent, CurrentTime);
            XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Return), True, 0);
            XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Return), False, 0);
            XSync(d, False);
        }
        status = program.wait(500ms);
    }
    ASSERT_TRUE(status.has_value()) << "the program did not end once its box was answered";
    EXPECT_EQ(*status, 1) << "134 is an abort, 139 a crash";
    if (c.bytes) {
        EXPECT_EQ(read(file), c.bytes);
    } else {
        EXPECT_TRUE(fs::is_directory(file));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Launcher, AnUnusableFile,
    ::testing::Values(unusable_file{"SettingsNotUtf8", "settings.json", "{\"server_number\": \"\xff\xfe\"}"},
                      unusable_file{"SettingsCutShort", "settings.json", "{\"lag_offset\": 1.5,"},
                      unusable_file{"SettingsWithAByteOrderMark", "settings.json", "\xEF\xBB\xBF{}"},
                      unusable_file{"AFolderAsTheSettings", "settings.json", nullptr},
                      unusable_file{"LauncherStateWithAByteOrderMark", "app_state.json", "\xEF\xBB\xBF{}"}),
    [](const ::testing::TestParamInfo<unusable_file>& info) { return std::string(info.param.what); });

// The toolkit sets its X error handler for the whole process after the layer has made its first
// connection: the layer must still hear that the server refused its grab.
TEST(LauncherHotkeys, ACombinationAnotherClientHoldsIsLoggedUnavailable) {
    LauncherProgram launcher;
    x11_test::x_probe other(launcher.session().display());
    Display* d = other.display();
    XGrabKey(d, XKeysymToKeycode(d, XK_s), ControlMask | ShiftMask, DefaultRootWindow(d), True, GrabModeAsync,
             GrabModeAsync);
    XSync(d, False);
    auto program = launcher.start();
    EXPECT_TRUE(x11_test::eventually(
        [&] { return read(launcher.hotkey_log()).find(" hotkey 2 unavailable (another app already uses it)\n") !=
                     std::string::npos; },
        30s))
        << read(launcher.hotkey_log());
    EXPECT_EQ(read(launcher.hotkey_log()).find("hotkey 1 unavailable"), std::string::npos);
    EXPECT_TRUE(program.running());
}

}  // namespace
