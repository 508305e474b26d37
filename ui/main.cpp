// Dotrun: asks for the player's name, then shows the game window.
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QStyleFactory>

#include "Form1.h"
#include "Playback.h"
#include "QtPlatform.h"
#include "Recorder.h"
#include "Texts.h"

namespace {

// Without a display Qt would abort with a screenful of plugin errors; one
// clear line serves the user better.
bool displayAvailable()
{
#if defined(Q_OS_LINUX)
    if (std::getenv("QT_QPA_PLATFORM"))
        return true;
    const char *x11 = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
#else
    return true;
#endif
}

// --record FILE and --play FILE. Kept in one block, so that it can move into
// a fuller command-line parser as it stands.
struct SessionOptions {
    QString record;  // the file to record the game into
    QString play;    // the recording to play back
    QString error;   // a usage fault
};

SessionOptions sessionOptions(const QStringList &args)
{
    SessionOptions options;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg != QLatin1String("--record") && arg != QLatin1String("--play"))
            continue;
        if (i + 1 >= args.size() || args.at(i + 1).isEmpty()) {
            options.error = QString::fromUtf8(dotrun::texts::OptionNeedsFile);
            return options;
        }
        (arg == QLatin1String("--record") ? options.record : options.play) = args.at(++i);
    }
    if (!options.record.isEmpty() && !options.play.isEmpty())
        options.error = QString::fromUtf8(dotrun::texts::OptionsTogether);
    return options;
}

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
    if (!displayAvailable()) {
        std::fputs("dotrun: no display found (DISPLAY and WAYLAND_DISPLAY are not set); "
                   "start it from a graphical desktop session.\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    const SessionOptions options = sessionOptions(QCoreApplication::arguments());
    if (!options.error.isEmpty())
        return refuse(options.error);
    if (!options.play.isEmpty())
        return playBack(options.play);

    dotrun::QtPlatform platform;
    dotrun::Recorder recorder(platform);
    if (!options.record.isEmpty()) {
        QString message;
        if (!recorder.open(options.record, &message))
            return refuse(message);
    }
    dotrun::Form1 form(platform);
    if (!options.record.isEmpty())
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
