// What the tests of the real windows share: the source tree's files, the
// game window as a user sees it (the visible one), and dotrun-replay's run of
// a whole script, to compare a window with.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include "Form1.h"

namespace dotrun::test {

inline QString sourceFile(const char *name)
{
    return QDir(qEnvironmentVariable("DOTRUN_SOURCE_DIR")).filePath(QString::fromLatin1(name));
}

inline Form1 *gameWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<Form1 *>(w); form && form->isVisible())
            return form;
    return nullptr;
}

// dotrun-replay's run of script, with the shipped maze as the program's map.dat.
struct ReplayRun {
    bool finished = false;
    int exitCode = -1;
    QByteArray out, err;
};

inline ReplayRun replayScript(const QByteArray &script)
{
    ReplayRun run;
    QTemporaryDir dir;
    QFile::copy(sourceFile("assets/map.dat"), dir.filePath(QStringLiteral("map.dat")));
    QProcess replay;
    replay.start(QDir(qEnvironmentVariable("DOTRUN_BIN_DIR")).filePath(QStringLiteral("dotrun-replay")), {dir.path()});
    if (!replay.waitForStarted())
        return run;
    replay.write(script);
    replay.closeWriteChannel();
    run.finished = replay.waitForFinished(30000);
    run.exitCode = replay.exitCode();
    run.out = replay.readAllStandardOutput();
    run.err = replay.readAllStandardError();
    return run;
}

}  // namespace dotrun::test
