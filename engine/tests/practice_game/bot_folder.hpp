#pragma once
// Writes, from a scenario, what the engine and the game find on disk: the bot folder
// (settings, station and profile files, console bounds, templates) and the game folder
// (the game program as ArkAscended.exe, its bindings and camera settings).
#include <filesystem>
#include <string>
#include <vector>

#include "scenario.hpp"

namespace practice {

void write_bot_folder(const scenario& s, const std::filesystem::path& bot);
// The game program is copied, so its process is named ArkAscended.exe; returns its path.
std::filesystem::path write_game_folder(const scenario& s, const std::filesystem::path& root,
                                        const std::filesystem::path& game_program);

// What a road reads back: a file's bytes (empty when it cannot be read), and the game's journal,
// one JSON value a line (a broken line is a discarded value).
std::string read_text(const std::filesystem::path& file);
std::vector<json> read_journal(const std::filesystem::path& file);
// Whether the journal holds an event of that name yet.
bool journal_holds(const std::filesystem::path& file, const std::string& event);

}  // namespace practice
