#pragma once
// A temporary bot folder, with the default settings unless told otherwise, the launcher's layout
// pointed at it and the real desktop installed; removed again at the end of the test.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "constants/default_tables.hpp"
#include "constants/folder_layout.hpp"
#include "platform/platform.hpp"

namespace launcher_e2e {

struct desktop_bot_folder {
    explicit desktop_bot_folder(const std::string& name, bool with_settings = true)
        : folder(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(folder / "bot" / "json_files");
        std::filesystem::create_directories(folder / "tmp");
        launcher::set_layout(launcher::make_folder_layout(folder, folder / "tmp"));
        platform::install(platform::make_desktop_backend());
        if (!with_settings) return;
        std::ofstream out(launcher::layout().SETTINGS_FILE);
        out << launcher::DEFAULT_SETTINGS().dump();
    }
    ~desktop_bot_folder() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    desktop_bot_folder(const desktop_bot_folder&) = delete;
    desktop_bot_folder& operator=(const desktop_bot_folder&) = delete;

    std::filesystem::path folder;
};

}  // namespace launcher_e2e
