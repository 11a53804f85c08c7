#pragma once
// The join-game screen: its button is clicked where its template is found.
namespace source::join_sim::source::menus::join_game_menu {

inline constexpr double JOIN_GAME_THRESHOLD = 0.55;

bool is_open();  // join_game above 0.55, unfiltered
// Parks the real cursor at (100, 100) and waits 0.05 s; then, only while the screen shows,
// clicks the centre of the best join_game match and waits up to 1 s for the screen to go.
void click_join_game();

}  // namespace source::join_sim::source::menus::join_game_menu
