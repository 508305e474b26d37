// dotrun-editor: the maze editor on its own, for developers and the
// real-window test. DOTRUN_GAME_PROGRAM names the game that "Play" starts
// (default: dotrun beside this program). With DOTRUN_EDITOR_GEOMETRY=1 it
// prints, once the window is up, where the board's cells lie on the screen:
// "board X Y SIDE", the centre of cell (0, 0) and the cell's side in pixels.
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QStyleFactory>
#include <QTimer>

#include "BoardCanvas.h"
#include "Editor.h"
#include "EditorEnvironment.h"
#include "Translations.h"

namespace {

void reportGeometryWhenShown()
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(100);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *canvas = w->findChild<dotrun::editor::BoardCanvas *>();
            if (!canvas || !w->isActiveWindow() || !canvas->isVisible())
                continue;
            const QPoint a = canvas->mapToGlobal(canvas->cellCentre(0, 0));
            const QPoint b = canvas->mapToGlobal(canvas->cellCentre(1, 0));
            std::printf("board %d %d %d\n", a.x(), a.y(), b.x() - a.x());
            std::fflush(stdout);
            timer->stop();
        }
    });
    timer->start();
}

}  // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    dotrun::loadQtTranslations(app);
    dotrun::editor::EditorEnvironment env = dotrun::editorEnvironment();
    const QString program = qEnvironmentVariable("DOTRUN_GAME_PROGRAM");
    env.gameProgram =
        program.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("dotrun")) : program;
    if (qEnvironmentVariableIntValue("DOTRUN_EDITOR_GEOMETRY") == 1)
        reportGeometryWhenShown();
    const QStringList args = QCoreApplication::arguments();
    return dotrun::editor::runEditor(args.size() > 1 ? args.at(1) : QString(), env);
}
