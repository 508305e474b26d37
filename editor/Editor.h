// The maze editor's entry point: `dotrun --edit [FILE]`.
#pragma once

#include <functional>

#include <QString>

namespace dotrun::editor {

// Where the user's own maze goes for a game to play it.
struct OwnMaze {
    QString file;           // empty when there is no such place
    bool portable = false;  // the game is a portable copy: file is the map.dat beside it
};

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
    // Where "use as my maze" puts the maze for the game program given.
    std::function<OwnMaze(const QString &gameProgram)> ownMaze;
};

// Shows the editor window on FILE (a new maze from the game's own when FILE
// is empty or does not exist yet) and runs until it is closed. Needs a
// QApplication; returns the exit status.
int runEditor(const QString &file, const EditorEnvironment &environment);

}  // namespace dotrun::editor
