/*
 * Turns a scenario into the files that the engine and the practice game read, and reads text and
 * journals back for the tests. The bot folder gets its JSON files first, then the images drawn for
 * the scenario's screen size, then empty log folders; the game folder gets a copy of the program
 * and two ini files. Failed writes end in an exception that names the file or image, while the
 * readers treat a file that cannot be opened as empty. The functions keep no state in memory
 * between calls, so what they share is on disk.
 */
#include "bot_folder.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "common/paths.hpp"
#include "screen_layout.hpp"

namespace practice {
namespace fs = std::filesystem;
namespace {

void write_json(const fs::path& file, const json& value) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::trunc);
    out << value.dump(4, ' ', true) << '\n';
    // A stream that failed to open stays failed through the write, so this one check covers both
    // cases.
    if (!out) throw std::runtime_error("cannot write " + common::path_to_utf8(file));
}

void write_text(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    // Binary mode keeps the CR LF in the ini texts as given; text mode on Windows would turn each
    // into CR CR LF.
    std::ofstream out(file, std::ios::trunc | std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + common::path_to_utf8(file));
}

// Encoded here and written through the path: OpenCV's own file calls take ANSI names on Windows.
bool write_png(const fs::path& file, const cv::Mat& image) {
    // The folder must exist already. Failed encoding, opening or writing gives false, and the
    // caller throws with the image's name.
    std::vector<unsigned char> bytes;
    if (!cv::imencode(".png", image, bytes)) return false;
    std::ofstream out(file, std::ios::trunc | std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<json> read_journal(const fs::path& file) {
    std::vector<json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        // With exceptions off, a line that does not parse, such as one still being written,
        // becomes a discarded value and keeps its place in the list. Blank lines add nothing.
        if (!line.empty()) out.push_back(json::parse(line, nullptr, false));
    }
    return out;
}

bool journal_holds(const fs::path& file, const std::string& event) {
    for (const auto& e : read_journal(file)) {
        // The object test has to come first, because value() throws on anything else, discarded
        // lines included.
        if (e.is_object() && e.value("event", "") == event) return true;
    }
    return false;
}

void write_bot_folder(const scenario& s, const fs::path& bot) {
    const fs::path files = bot / "json_files";
    // One suffix serves all the profile files: singleplayer true gives stations_singleplayer.json,
    // while false or a missing key gives stations_official.json.
    const std::string profile = s.settings.value("singleplayer", false) ? "_singleplayer.json" : "_official.json";
    write_json(files / "settings.json", s.settings);
    write_json(files / "pego.json", s.pego);
    write_json(files / "dudez.json", s.dudez);
    write_json(files / "console.json",
               json::array({json{{"upper_bound", s.console_upper}, {"lower_bound", s.console_lower}}}));
    json stations = json::array();
    for (const auto& p : s.places) {
        stations.push_back(json{{"name", p.teleporter}, {"xpos", p.x}, {"ypos", p.y}, {"zpos", p.z}, {"yaw", p.yaw}});
    }
    write_json(files / ("stations" + profile), stations);
    write_json(files / ("dedis" + profile), s.dedis);
    write_json(files / ("deposit_angles" + profile), s.deposit_angles);
    write_json(files / ("vaults" + profile), s.vaults);
    // An optional part without a value writes no file at all, rather than an empty one.
    if (s.y_trap_stations) write_json(files / ("y_trap_stations" + profile), *s.y_trap_stations);
    if (s.polymer_angles) write_json(files / ("polymer_angles" + profile), *s.polymer_angles);

    layout at{s.width, s.height};
    // The folder name and the images below come from the same layout, so the pictures always match
    // the size their folder stands for.
    const fs::path icons = bot / "assets" / ("icons" + size_folder(at));
    fs::create_directories(icons);
    for (const auto& spec : engine_templates()) {
        if (!write_png(icons / common::path_from_utf8(spec.name + ".png"), template_image(spec.name, at))) {
            throw std::runtime_error("cannot write the template " + spec.name);
        }
    }
    for (const auto& p : s.places) {
        for (const auto& st : p.structures) {
            // Icons go into the same folder as the templates. One used by several structures is
            // simply written again, and one named like a template replaces it.
            for (const auto& [product, icon] : st.icons) {
                if (!write_png(icons / common::path_from_utf8(icon + ".png"), icon_image(icon, at))) {
                    throw std::runtime_error("cannot write the icon " + icon);
                }
            }
        }
    }
    const fs::path join_icons = bot / "source" / "join_sim" / "assets" / ("icons" + size_folder(at));
    fs::create_directories(join_icons);
    for (const auto& name : join_templates()) {
        if (!write_png(join_icons / common::path_from_utf8(name + ".png"), join_template_image(name, at))) {
            throw std::runtime_error("cannot write the rejoin template " + name);
        }
    }
    // The log folders have to be there before the engine runs: its start fails when the rejoin's
    // is missing.
    fs::create_directories(bot / "source" / "logs");
    fs::create_directories(bot / "source" / "join_sim" / "source" / "logs");
}

fs::path write_game_folder(const scenario& s, const fs::path& root, const fs::path& game_program) {
    const fs::path binaries = root / "ShooterGame" / "Binaries" / "Win64";
    // Made before the copy, since copy_file does not create missing parent folders.
    fs::create_directories(binaries);
    const fs::path exe = binaries / "ArkAscended.exe";
    fs::copy_file(game_program, exe, fs::copy_options::overwrite_existing);
    // Adds the owner's read, write and execute rights to those the copy already has, so it can be
    // run.
    fs::permissions(exe, fs::perms::owner_all, fs::perm_options::add);

    const fs::path config = root / "ShooterGame" / "Saved" / "Config" / "Windows";
    std::string input = "[/Script/Engine.InputSettings]\r\n";
    // One line for each binding: action Jump with key SpaceBar gives ActionName="Jump" and
    // Key=SpaceBar, with all modifiers off.
    for (const auto& [action, key] : s.bindings) {
        input += "ActionMappings=(ActionName=\"" + action +
                 "\",bShift=False,bCtrl=False,bAlt=False,bCmd=False,Key=" + key + ")\r\n";
    }
    input += "ConsoleKeys=" + s.console_key + "\r\n";
    write_text(config / "input.ini", input);
    // The fixed text takes 114 characters and %g at most 13 for a number, so three numbers fit
    // well within the buffer. %g drops trailing zeros: 1.0 is written as 1, 0.25 as 0.25.
    char look[256];
    std::snprintf(look, sizeof look,
                  "[/Script/ShooterGame.ShooterGameUserSettings]\r\nLookLeftRightSensitivity=%g\r\n"
                  "LookUpDownSensitivity=%g\r\nFOVMultiplier=%g\r\n",
                  s.look_lr, s.look_ud, s.fov);
    write_text(config / "GameUserSettings.ini", look);
    return exe;
}

}  // namespace practice
