// The game's state as text, one line a field group: the time, the game
// state, the ghosts, the timers, the labels, the Start/Stop caption, the draw
// count and the board. It is made from the state alone. A dump prints it; a
// recording carries the real game's copy, which a playback compares.
#pragma once

#include <string>
#include <vector>

#include "GameState.h"

namespace dotrun::driver {

std::vector<std::string> stateLines(const GameState &state, long long time);

}  // namespace dotrun::driver
