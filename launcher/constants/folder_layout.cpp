/*
 * Derives the launcher's file locations from two folders, its own and the temporary one, and keeps
 * one layout for the process. make_folder_layout() only computes paths and creates nothing on
 * disk. Its result has to be passed to set_layout() before layout() is of use, since until then
 * layout() returns a default-constructed value.
 */
#include "constants/folder_layout.hpp"

#include <utility>

#include "common/paths.hpp"

namespace launcher {
namespace {

#if defined(_WIN32)
constexpr std::string_view program_suffix = ".exe";
constexpr bool has_uninstaller = true;
#else
constexpr std::string_view program_suffix = "";
constexpr bool has_uninstaller = false;
#endif

// A function-local static is built on first use, so it exists even for a call made during static
// initialisation.
folder_layout& current_layout() {
    static folder_layout value;
    return value;
}

}  // namespace

folder_layout make_folder_layout(const fs::path& launcher_dir, const fs::path& temp_dir) {
    folder_layout l;
    // Made absolute against the directory current at this moment, so a later change of directory
    // does not move the paths.
    l.LAUNCHER_DIR = fs::absolute(launcher_dir).lexically_normal();
    // A trailing separator leaves an empty last part: "/apps/demo/" has no filename, and its
    // parent_path() is "/apps/demo". Without this, the parent of LAUNCHER_DIR would be the same
    // folder again.
    if (!l.LAUNCHER_DIR.has_filename()) l.LAUNCHER_DIR = l.LAUNCHER_DIR.parent_path();
    const fs::path temp = fs::absolute(temp_dir).lexically_normal();
    l.DUDEZ_DIR = l.LAUNCHER_DIR / "bot";
    l.ENGINE_EXE = l.DUDEZ_DIR / "engine" / common::path_from_utf8("quorvel" + std::string(program_suffix));
    l.JSON_DIR = l.DUDEZ_DIR / "json_files";
    // The parent of "bot" is the launcher's folder; on other platforms the field keeps its
    // default.
    if (has_uninstaller) l.UNINSTALLER = l.DUDEZ_DIR.parent_path() / "unins000.exe";
    l.TEMPLATES_DIR = l.DUDEZ_DIR / "templates";
    l.CARD_MIRROR_FILE = temp / "torvanekbot_card.txt";
    l.HOTKEY_LOG_FILE = temp / "torvanekbot_hotkeys.log";
    l.SETTINGS_FILE = l.JSON_DIR / "settings.json";
    l.DUDEZ_FILE = l.JSON_DIR / "dudez.json";
    l.PEGO_FILE = l.JSON_DIR / "pego.json";
    l.CUSTOM_ROI_FILE = l.JSON_DIR / "roi_regions_custom.json";
    l.IGUANADON_EXAMPLE_IMAGE = l.DUDEZ_DIR / "img" / "iguanadon_example.png";
    l.RENDER_BED_EXAMPLE_IMAGE = l.DUDEZ_DIR / "img" / "render_bed_example.png";
    l.GRINDER_DROPOFF_EXAMPLE_IMAGE = l.DUDEZ_DIR / "img" / "grinder_dropoff_example.png";
    l.BERRY_STATION_EXAMPLE_IMAGE = l.DUDEZ_DIR / "img" / "berry_station_example.png";
    l.APP_STATE_FILE = l.JSON_DIR / "app_state.json";
    l.JOINSIM_CUSTOM_ROI_FILE = l.JSON_DIR / "roi_regions_custom_joinsim.json";
    l.JOINSIM_ASSETS_DIR = l.DUDEZ_DIR / "source" / "join_sim" / "assets";
    l.CLICKPOINT_CUSTOM_FILE = l.JSON_DIR / "pixel_locs_custom.json";
    return l;
}

// Assigns into the existing object, so references that layout() handed out earlier show the new
// paths.
void set_layout(folder_layout value) { current_layout() = std::move(value); }
const folder_layout& layout() { return current_layout(); }

// These values are macros fixed at compile time; each must expand to something that lives for the
// whole run, such as a string literal, because a string_view owns nothing.
std::string_view UPDATE_PAGE_URL() { return QV_UPDATE_PAGE_URL; }
std::string_view UPDATE_DOWNLOAD_URL() { return QV_UPDATE_DOWNLOAD_URL; }
std::string_view UPDATE_PUBLISHER() { return QV_UPDATE_PUBLISHER; }
std::string_view DISCORD_INVITE_URL() { return QV_DISCORD_INVITE_URL; }

}  // namespace launcher
