#pragma once
// The launcher's start: the toolkit, the folder layout, the theme step, the class colours,
// then the root window with the one main window on it, and the main loop until the window
// closes the application. Exit code 0 when the loop returns, 1 when start-up fails.
#include <filesystem>
#include <functional>

#include <QString>

class QApplication;

namespace launcher {

class TorvanekBot;
class json_store_error;

// The images and the tray of the toolkit are always there; nothing is dropped for a desktop
// without a tray.
inline constexpr bool OPTIONAL_FACILITIES_PRESENT = true;

struct startup_options {
    std::filesystem::path launcher_dir;  // the folder of the launcher program
    std::filesystem::path temp_dir;      // the user's private temporary folder
    // Shown before the exit with code 1 when settings.json or app_state.json is unusable.
    std::function<void(const json_store_error&)> report_unusable_file;
    // Runs once the main window is shown, before the main loop.
    std::function<void(TorvanekBot&)> on_shown;
};

// The user's private temporary folder: the runtime folder on POSIX (only its owner may enter
// it), the user's own temporary folder on Windows.
std::filesystem::path private_temp_folder();

// The message box of an unusable data file: the file, what is wrong with it, what to do.
QString unusable_file_text(const json_store_error& error);
void show_unusable_file(const json_store_error& error);

// Start-up after the toolkit exists.
int start(QApplication& app, const startup_options& options);
// The program's entry: no arguments are read.
int run(int argc, char** argv);

}  // namespace launcher
