/*
 * Supplies the editor's callbacks, which look locations up when called, and the game's path, which
 * is read at once and so needs a live QCoreApplication.
 */
#include "EditorEnvironment.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "FileLocations.h"

namespace dotrun {

editor::EditorEnvironment editorEnvironment()
{
    editor::EditorEnvironment env;
    env.userDataDirectory = [] { return userDataDirectory(); };
    env.shippedMaze = [] { return shippedLevelFile(); };
    env.gameProgram = QCoreApplication::applicationFilePath();
    // The location depends on the directory of the program passed in.
    env.ownMaze = [](const QString &program) {
        const FileLocations where = ownMazeLocation(QFileInfo(program).absolutePath());
        return editor::OwnMaze{where.levelFile, where.portable};
    };
    return env;
}

}  // namespace dotrun
