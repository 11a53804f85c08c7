#pragma once
// The engine's side of the round trip, behind a header that names neither Qt nor the engine:
// the engine's build switches Qt's keywords off, the launcher's widgets use them.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace roundtrip {

// The engine in the bot folder as at its start: the game window measured, the capture files
// and template images not read yet.
void engine_start(const std::filesystem::path& bot_dir);
void engine_stop();

// The best score of the engine's template match of the name in its own region.
double engine_match_score(const std::string& name);
// The template image as the engine reads it, 3 channels in the order blue, green, red.
struct bgr_picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bgr;
};
bgr_picture engine_template(const std::string& name);
// The engine's click point of the name at the measured size.
int engine_pixel_loc(const std::string& name);
// "<W>x<H>" as the engine keys its capture files.
std::string engine_res_key();

// The rejoin's unfiltered check of the name at a threshold, and the point it locates it at.
bool rejoin_sees(const std::string& name, double threshold);
std::pair<int, int> rejoin_locates(const std::string& name);

}  // namespace roundtrip
