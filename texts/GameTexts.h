// The rules' events in the player's words: the messages the game stops for,
// a level file's fault, and Command1's caption for the run state.
#pragma once

#include <string>

#include "GameState.h"
#include "LevelResult.h"
#include "Message.h"

namespace dotrun::texts {

// The text of a message the rules stopped for.
std::string messageText(const Message &message);
// The text for a fault in the level file at path.
std::string levelFaultMessage(const LevelResult &result, const std::string &path);
// Command1's caption for a run state: "Start" while paused, "Stop" otherwise.
const char *startCaption(RunState run);

}  // namespace dotrun::texts
