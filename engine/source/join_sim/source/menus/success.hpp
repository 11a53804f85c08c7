#pragma once
// Whether the game is back in the server: the bed-spawn screen, the download marker, or the
// tribe log opening on its key. Writes no log record.
namespace source::join_sim::source::menus::success {

bool bed_spawn();  // beds_title above 0.7
bool download();   // download above 0.7
bool logs();       // tribelog_check above 0.8
// True at once on the bed-spawn screen or the download marker; otherwise presses
// "ShowTribeManager", waits 0.5 s and answers whether the tribe log shows. The tribe log is
// left open: the engine closes it after the rejoin.
bool joined_server();

}  // namespace source::join_sim::source::menus::success
