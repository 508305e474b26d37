// Dotrun: asks for the player's name, then shows the game window.
#include <cstdio>

#include <QApplication>
#include <QStyleFactory>

#include "CommandLine.h"
#include "Form1.h"
#include "Playback.h"
#include "QtPlatform.h"
#include "Recorder.h"
#include "Texts.h"

namespace {

// A message about the command line or a file, before any window: on the
// terminal and in a box.
int refuse(const QString &text)
{
    std::fprintf(stderr, "dotrun: %s\n", text.toLocal8Bit().constData());
    dotrun::QtPlatform platform;
    platform.showMessage(nullptr, text);
    return 1;
}

int playBack(const QString &path)
{
    dotrun::Playback playback;
    QString message;
    if (!playback.load(path, &message))
        return refuse(message);
    dotrun::Form1 form(playback);
    playback.play(form);
    if (!playback.offTrack().isEmpty()) {
        std::fprintf(stderr, "dotrun: %s\n", playback.offTrack().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char *argv[])
{
    dotrun::SessionFiles files;
    if (const auto status = dotrun::handleCommandLine(argc, argv, &files))
        return *status;
    // Without a display Qt would abort with a screenful of plugin errors; one
    // clear line serves the user better.
    if (!dotrun::displayAvailable()) {
        std::fputs("dotrun: no display found (DISPLAY or WAYLAND_DISPLAY is not set for the chosen platform); "
                   "start it from a graphical desktop session.\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    if (!files.play.isEmpty())
        return playBack(files.play);

    dotrun::QtPlatform platform;
    dotrun::Recorder recorder(platform);
    if (!files.record.isEmpty()) {
        QString message;
        if (!recorder.open(files.record, &message))
            return refuse(message);
    }
    dotrun::Form1 form(platform);
    if (!files.record.isEmpty())
        recorder.watch(form);
    if (!form.startUp()) {
        recorder.finish();
        return 0;
    }
    form.showCentered();
    const int status = app.exec();
    recorder.finish();
    return status;
}
