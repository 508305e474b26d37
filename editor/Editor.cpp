#include "Editor.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "EditorWindow.h"
#include "FileLocations.h"

namespace dotrun::editor {

namespace {

QString levelIn(const QString &dir)
{
    const QString path = QDir(dir).filePath(QStringLiteral("map.dat"));
    return QFileInfo(path).isFile() ? path : QString();
}

}  // namespace

EditorEnvironment defaultEnvironment()
{
    EditorEnvironment env;
    env.userDataDirectory = [] { return dotrun::userDataDirectory(); };
    // The maze the game ships: beside the program in a portable copy, else
    // in the installed data directories (not the user's own).
    env.shippedMaze = [] {
        QString found = levelIn(QCoreApplication::applicationDirPath());
        for (const QString &dir : dotrun::installedDataDirectories())
            if (found.isEmpty())
                found = levelIn(dir);
        return found;
    };
    env.gameProgram = QCoreApplication::applicationFilePath();
    return env;
}

int runEditor(const QString &file)
{
    return runEditor(file, defaultEnvironment());
}

int runEditor(const QString &file, const EditorEnvironment &environment)
{
    // The window's own desktop entry, for docks: the X11 window class
    // (StartupWMClass) comes from the application name, Wayland's app_id from
    // the desktop file name. Both are read when the first window is made.
    QCoreApplication::setApplicationName(QStringLiteral("dotrun-editor"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.dotrun.Dotrun.Editor"));
    EditorWindow window(environment);
    if (file.isEmpty()) {
        window.newFromShipped();
    } else if (QFileInfo::exists(file)) {
        if (!window.openFile(file))
            window.newFromShipped();
    } else {
        window.newFromShipped();
        window.setFilePath(QFileInfo(file).absoluteFilePath());
    }
    window.show();
    return QApplication::exec();
}

}  // namespace dotrun::editor
