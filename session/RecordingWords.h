// A recording's faults in the player's words, shared by the front ends that
// read recordings for a person (the viewer, the clip export), and Qt's notes
// about the machine that batch runs keep out of their output.
#pragma once

#include <string>

#include "Script.h"

namespace dotrun {

// The words for a command the reader found faulty (its Fault), or "".
std::string recordingFaultWords(const script::Command &c);

// Whether a recording may hold the command (a script may hold more).
bool inRecording(script::Op op);

// What keeps a line out of a recording, in the player's words: not text,
// too long, an unknown command or one only a script may hold; "" for none.
std::string recordingLineFault(const script::Command &c);

// Keeps Qt's notes that depend on the machine, not on the input (a missing
// XDG_RUNTIME_DIR, the fonts installed), out of the program's output, which
// must be the same everywhere; Qt's other messages pass as they are.
void hideMachineNotes();

}  // namespace dotrun
