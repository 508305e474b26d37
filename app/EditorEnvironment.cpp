/*
 * Gives the editor two callbacks that look paths up when called, and the program's own path, fixed
 * right here.
 */
#include "EditorEnvironment.h"

#include <QCoreApplication>

#include "FileLocations.h"

namespace dotrun {

editor::EditorEnvironment editorEnvironment()
{
    editor::EditorEnvironment env;
    env.userDataDirectory = [] { return userDataDirectory(); };
    env.shippedMaze = [] { return shippedLevelFile(); };
    env.gameProgram = QCoreApplication::applicationFilePath();
    return env;
}

}  // namespace dotrun
