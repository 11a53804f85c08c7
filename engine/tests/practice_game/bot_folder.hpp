#pragma once
// Writes, from a scenario, what the engine and the game find on disk: the bot folder
// (settings, station and profile files, console bounds, templates) and the game folder
// (the game program as ArkAscended.exe, its bindings and camera settings).
#include <filesystem>

#include "scenario.hpp"

namespace practice {

void write_bot_folder(const scenario& s, const std::filesystem::path& bot);
// The game program is copied, so its process is named ArkAscended.exe; returns its path.
std::filesystem::path write_game_folder(const scenario& s, const std::filesystem::path& root,
                                        const std::filesystem::path& game_program);

}  // namespace practice
