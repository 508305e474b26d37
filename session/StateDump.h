// The game's state as text, one line a field group: the time, the game
// state, the ghosts, the timers, the labels, the Start/Stop caption, the draw
// count and the board. It is made from the state alone: the window shows the
// labels and the caption the state holds. dotrun-replay prints it for
// `dump`; a recording ends with the real game's copy of it.
#pragma once

#include <QStringList>

#include "GameState.h"

namespace dotrun {

QStringList stateDump(const GameState &state, long long time);

}  // namespace dotrun
