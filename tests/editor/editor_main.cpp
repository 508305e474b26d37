// dotrun-editor: the maze editor on its own, for developers and the
// real-window test. DOTRUN_GAME_PROGRAM names the game that "Play" starts
// (default: dotrun beside this program).
#include <QApplication>
#include <QDir>
#include <QStyleFactory>

#include "Editor.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    dotrun::editor::EditorEnvironment env = dotrun::editor::defaultEnvironment();
    const QString program = qEnvironmentVariable("DOTRUN_GAME_PROGRAM");
    env.gameProgram =
        program.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("dotrun")) : program;
    const QStringList args = QCoreApplication::arguments();
    return dotrun::editor::runEditor(args.size() > 1 ? args.at(1) : QString(), env);
}
