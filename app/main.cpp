// Dotrun: asks for the player's name, then shows the game window; or records
// the game (--record), shows a recording (--play), or plays on another maze
// (--maze), or opens the maze editor (--edit), or makes a GIF clip of a
// recording without a window (--export).
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStyleFactory>

#include "CommandLine.h"
#include "Dialogs.h"
#include "Editor.h"
#include "EditorEnvironment.h"
#include "FileLocations.h"
#include "FontWarmUp.h"
#include "Form1.h"
#include "MazeInput.h"
#include "Playback.h"
#include "QtPlatform.h"
#include "Recorder.h"
#include "ScratchFolder.h"
#include "Script.h"
#include "SignalQuit.h"
#include "Texts.h"
#include "Translations.h"

namespace {

void printError(const QString &text)
{
    std::fprintf(stderr, "dotrun: %s\n", text.toLocal8Bit().constData());
}

// A message about a file, before any window: on the terminal and in a box.
// The program's main loop runs while the box is open, and ends once it is
// closed.
int refuse(const QString &text)
{
    printError(text);
    QApplication::setQuitOnLastWindowClosed(false);
    const QPointer<dotrun::MessageDialog> box = dotrun::openMessageDialog(text, nullptr);
    QObject::connect(box, &QDialog::finished, [] { QCoreApplication::exit(1); });
    const int status = QApplication::exec();
    delete box.data();
    return dotrun::SignalQuit::statusFor(status);
}

int playBack(const QString &path, const dotrun::FileLocations &where, bool exitAtEnd, const dotrun::SignalQuit &ending)
{
    dotrun::Playback playback(where);
    // A signal ends the playback as F5 does, and its folder goes.
    QObject::connect(&ending, &dotrun::SignalQuit::arrived, [&playback](int) { playback.end(); });
    // For scripted use: the notes at the end close by themselves.
    if (exitAtEnd)
        playback.noteMs = 3000;
    QString message;
    if (!playback.open(path, &message))
        return refuse(message);
    const QString problem = playback.play();
    if (!problem.isEmpty()) {
        printError(problem);
        return ending.status(1);
    }
    return ending.status(0);
}

// While the application connects to the display, Qt's messages are held
// back: should the connection fail, Qt would print a screenful and abort;
// the user gets one line naming the display and status 1 instead.
QList<std::pair<QtMsgType, QString>> heldMessages;
QtMessageHandler qtHandler = nullptr;

void whileConnecting(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        printError(QString::fromStdString(dotrun::texts::noDisplay(dotrun::displayName().toStdString())));
        std::_Exit(1);
    }
    heldMessages.append({type, message});
}

}  // namespace

int main(int argc, char *argv[])
{
    // From the start: a signal while the program waits on standard input or
    // shows its first message ends it through its normal path too.
    dotrun::SignalQuit::install();
    dotrun::SessionFiles files;
    if (const auto status = dotrun::handleCommandLine(argc, argv, &files))
        return *status;
    // A clip is made without any window, with or without a display.
    if (!files.clip.recording.isEmpty())
        return dotrun::exportClip(argc, argv, files.clip);
    if (!dotrun::displayAvailable()) {
        printError(QString::fromStdString(dotrun::texts::noDisplay(dotrun::displayName().toStdString())));
        return 1;
    }
    // The window's Wayland app_id and X11 class name the desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.dotrun.Dotrun"));
    // The X server's shared-memory images cost a sync round trip at every
    // repaint; with a small repaint a frame, plain image requests cost less
    // (in real play at a 2 ms tick: a third fewer wake-ups and of the game's
    // CPU). A user's own setting wins.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    // Fontconfig sets itself up on a thread while the application connects
    // to the display; the font database is filled on it while the windows
    // are made.
    dotrun::FontconfigWarmUp fontconfig;
    qtHandler = qInstallMessageHandler(whileConnecting);
    QApplication app(argc, argv);
    qInstallMessageHandler(qtHandler);
    for (const auto &[type, message] : heldMessages)
        qtHandler ? qtHandler(type, QMessageLogContext(), message)
                  : (void)std::fprintf(stderr, "%s\n", qPrintable(message));
    heldMessages.clear();
    const dotrun::FontDatabaseWarmUp fonts(fontconfig);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    dotrun::loadQtTranslations(app);
    // A signal ends the main loop; the temporary folder goes and a recording
    // gets its end.
    dotrun::SignalQuit ending;
    dotrun::installDialogPlacement(app);
    if (files.edit) {
        const int status = dotrun::editor::runEditor(files.editFile, dotrun::editorEnvironment());
        return ending.status(status);
    }

    dotrun::FileLocations where = dotrun::locateFiles();
    // --maze: the game's scores go to a folder of its own that goes away.
    std::unique_ptr<dotrun::ScratchFolder> mazeScores;
    if (!files.maze.isEmpty()) {
        mazeScores = std::make_unique<dotrun::ScratchFolder>();
        if (!mazeScores->isValid())
            return refuse(QString::fromStdString(dotrun::texts::mazeNoScratch(
                QDir::toNativeSeparators(mazeScores->pattern()).toStdString(),
                dotrun::texts::pathReason(QFile::encodeName(mazeScores->pattern()).toStdString(),
                                          mazeScores->error()))));
        where = dotrun::filesFor(files.maze, mazeScores->path());
    }
    if (!files.play.isEmpty())
        return playBack(files.play, where, files.exitAtEnd, ending);
    // No maze in any place the game looks (a copied program without its
    // map.dat): every place is named, before the name is asked for.
    if (files.maze.isEmpty() && !QFileInfo(where.levelFile).isFile())
        return refuse(dotrun::levelNotFound(dotrun::levelSearch()));

    dotrun::QtPlatform platform(where.levelFile, where.scoreDirectory);
    if (files.maze == QLatin1String("-")) {
        // The maze comes on standard input (the editor's Play): the game
        // holds it in memory, and no file of it is left anywhere.
        dotrun::MazeInput in = dotrun::readMazeInput(STDIN_FILENO, dotrun::SignalQuit::wakeFd(),
                                                     dotrun::script::MaxMazeBytes, platform.decimalSeparator());
        if (in.status == dotrun::MazeInput::Signal)
            return ending.status(1);
        if (in.status != dotrun::MazeInput::Read)
            return refuse(QString::fromStdString(in.message));
        platform.holdLevelBytes(std::move(in.bytes));
    }
    dotrun::Recorder recorder(platform);
    if (!files.record.isEmpty()) {
        QString message;
        if (!recorder.open(files.record, &message))
            return refuse(message);
    }
    dotrun::Form1 form(platform);
    // A finished game's record that a signal comes before is saved first,
    // or the user is told that it was not; the program ends once that save
    // is over.
    QObject::connect(&ending, &dotrun::SignalQuit::arrived, &form, [&form, &ending](int) {
        if (form.endOnSignal())
            ending.holdExit();
    });
    QObject::connect(&platform, &dotrun::QtPlatform::savedOnExit, &ending, [&ending](const QString &unsaved) {
        if (!unsaved.isEmpty())
            printError(unsaved);
        ending.releaseExit();
    });
    if (!files.record.isEmpty())
        recorder.watch(form);
    // The name prompt opens before the game window, on the main loop; the
    // window is shown once the start-up is over, or the program ends. Until
    // then no closed box or prompt counts as the program's last window.
    app.setQuitOnLastWindowClosed(false);
    QObject::connect(&form, &dotrun::Form1::startUpOver, &form, [&form](bool ready) {
        if (!ready) {
            QCoreApplication::exit(0);
            return;
        }
        form.showCentered();
        QApplication::setQuitOnLastWindowClosed(true);
    });
    if (!form.startUp()) {
        recorder.finish();
        return ending.status(0);
    }
    const int status = app.exec();
    platform.cancelPrompt();
    recorder.finish();
    return ending.status(status);
}
