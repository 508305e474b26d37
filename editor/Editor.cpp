#include "Editor.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "EditorWindow.h"

namespace dotrun::editor {

int runEditor(const QString &file, const EditorEnvironment &environment)
{
    // The window's own desktop entry, for docks: the X11 window class
    // (StartupWMClass) comes from the application name, Wayland's app_id from
    // the desktop file name. Both are read when the first window is made.
    QCoreApplication::setApplicationName(QStringLiteral("dotrun-editor"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.dotrun.Dotrun.Editor"));
    EditorWindow window(environment);
    // Shown first, so that a message about the file opens over it.
    window.show();
    if (file.isEmpty()) {
        window.newFromShipped();
    } else if (QFileInfo::exists(file)) {
        if (!window.openFile(file))
            window.newFromShipped();
    } else {
        window.newFromShipped();
        window.setFilePath(QFileInfo(file).absoluteFilePath());
    }
    return QApplication::exec();
}

}  // namespace dotrun::editor
