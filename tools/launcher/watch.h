// The launcher's side of the watchdog: it owns "QOR_Launcher", runs the game
// and, while the pause event "QOR_Watchdog_PAUSE" is clear, expects the game to
// set "QOR_Watchdog" at least once every kStallSeconds; it clears the event
// after each beat it sees. A stall is reported once until beats come back.
#pragma once

#include <string>
#include <vector>

constexpr int kStallSeconds = 3;

// Writes GAME_DIR/Hardware.INI when missing, runs GAME_DIR/vantor with ARGS and watches it; answers the launcher's exit
// status after reporting how the game ended.
int RunAndWatch(const std::string &gameDir, const std::vector<std::string> &args);
