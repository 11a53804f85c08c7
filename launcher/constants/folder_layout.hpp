#pragma once
// The installation's folder layout, every file path, the version and the deployment
// addresses. The paths are computed once at start from the launcher's own folder and the
// user's private temporary folder; nothing is created or tested then.
//
//   installation folder   TORVANEKBOT (and on Windows unins000.exe)
//   installation\bot      DUDEZ_DIR: json_files, assets, source/logs, templates, engine/quorvel
#include <filesystem>
#include <string_view>

namespace launcher {

namespace fs = std::filesystem;

struct folder_layout {
    bool FROZEN = true;  // the launcher always runs as the installed program
    fs::path LAUNCHER_DIR;  // the installation folder: the launcher's own resources
    fs::path DUDEZ_DIR;
    fs::path ENGINE_EXE;
    fs::path JSON_DIR;
    fs::path UNINSTALLER;  // empty where the installation has none (Linux)
    fs::path TEMPLATES_DIR;
    fs::path CARD_MIRROR_FILE;
    fs::path HOTKEY_LOG_FILE;
    fs::path SETTINGS_FILE;
    fs::path DUDEZ_FILE;
    fs::path PEGO_FILE;
    fs::path CUSTOM_ROI_FILE;
    fs::path IGUANADON_EXAMPLE_IMAGE;
    fs::path RENDER_BED_EXAMPLE_IMAGE;
    fs::path GRINDER_DROPOFF_EXAMPLE_IMAGE;
    fs::path BERRY_STATION_EXAMPLE_IMAGE;
    fs::path APP_STATE_FILE;
    fs::path JOINSIM_CUSTOM_ROI_FILE;
    fs::path JOINSIM_ASSETS_DIR;
    fs::path CLICKPOINT_CUSTOM_FILE;
};

// `launcher_dir` is the folder of the launcher program; `temp_dir` the user's private
// temporary folder. Both are made absolute.
folder_layout make_folder_layout(const fs::path& launcher_dir, const fs::path& temp_dir);

// The layout of this run: set once by start-up (and by tests), read everywhere.
void set_layout(folder_layout layout);
const folder_layout& layout();

inline constexpr std::string_view APP_VERSION = "1.0.7";
inline constexpr long long UPDATE_CHECK_MS = 21600000;  // 6 hours

// Settings of the build, empty when the build sets none.
std::string_view UPDATE_PAGE_URL();
std::string_view UPDATE_DOWNLOAD_URL();
// The publisher whose valid code signature a downloaded installer must carry.
std::string_view UPDATE_PUBLISHER();
std::string_view DISCORD_INVITE_URL();

}  // namespace launcher
