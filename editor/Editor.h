// The maze editor's entry point: `dotrun --edit [FILE]`.
#pragma once

#include <functional>

#include <QString>

namespace dotrun::editor {

// What the editor needs from the installed game.
struct EditorEnvironment {
    // The user's own game data directory, where the installed game looks for
    // map.dat first ("use as my maze" saves there).
    std::function<QString()> userDataDirectory;
    // The game's own maze, the start of "new from the game's maze"; empty
    // when none is found.
    std::function<QString()> shippedMaze;
    // The game program, started as PROGRAM --maze FILE to play the edited
    // maze.
    QString gameProgram;
};

// Shows the editor window on FILE (a new maze from the game's own when FILE
// is empty or does not exist yet) and runs until it is closed. Needs a
// QApplication; returns the exit status.
int runEditor(const QString &file, const EditorEnvironment &environment);

}  // namespace dotrun::editor
