// The game window's state as text, one line a field group: the time, the
// game state, the ghosts, the timers, the labels, the Start/Stop caption, the
// draw count and the board. dotrun-replay prints it for `dump`; a recording
// ends with the real game's copy of it.
#pragma once

#include <QStringList>

namespace dotrun {

class Form1;

QStringList stateDump(Form1 &form, long long time);

}  // namespace dotrun
