#include "Editor.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "EditorTexts.h"
#include "EditorWindow.h"
#include "LevelSave.h"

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
    const LevelOpenCheck check = checkLevelFileToOpen(QFile::encodeName(file).toStdString());
    if (file.isEmpty()) {
        window.newFromShipped();
    } else if (check.kind == LevelOpenCheck::Missing || check.kind == LevelOpenCheck::Dangling) {
        // A new maze under that name (for a dangling link: saved to the file
        // the link names, which is said).
        window.newFromShipped();
        window.setFilePath(QFileInfo(file).absoluteFilePath());
        if (check.kind == LevelOpenCheck::Dangling)
            window.tellUser(QString::fromStdString(texts::danglingLink(file.toStdString(), check.target)));
    } else if (!window.openFile(file)) {
        window.newFromShipped();
    }
    return QApplication::exec();
}

}  // namespace dotrun::editor
