// What the maze editor sees of this game: where the user's own maze goes,
// the game's shipped maze, and this program as the game that plays a maze.
#pragma once

#include "Editor.h"

namespace dotrun {

editor::EditorEnvironment editorEnvironment();

}  // namespace dotrun
