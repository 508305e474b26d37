#include "CommandLine.h"

#include <cstdio>
#include <cstdlib>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QString>

#include "FileLocations.h"
#include "Texts.h"

#ifndef DOTRUN_VERSION
#define DOTRUN_VERSION "0"
#endif

namespace dotrun {

namespace {

void print(std::FILE *to, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), to);
}

QString whereText()
{
    const FileLocations where = locateFiles();
    const QString scores = QDir::toNativeSeparators(QDir(where.scoreDirectory).filePath(QStringLiteral("score.dat")));
    QString text =
        QStringLiteral("Files:\n  level:  %1\n  scores: %2\n").arg(QDir::toNativeSeparators(where.levelFile), scores);
    if (where.portable)
        text += QStringLiteral("  (portable: both lie beside the program)\n");
    else
        text += QStringLiteral("  (a map.dat of your own in %1 takes precedence)\n")
                    .arg(QDir::toNativeSeparators(where.scoreDirectory));
    return text;
}

bool nonEmpty(const char *value)
{
    return value && *value;
}

}  // namespace

std::optional<int> handleCommandLine(int argc, char *argv[], SessionFiles *files)
{
    // Without arguments there is nothing to parse, and no Qt object is made.
    if (argc < 2)
        return std::nullopt;

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dotrun"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DOTRUN_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Dotrun, a maze-chase arcade game: eat the dots, flee the ghosts."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption record(QStringLiteral("record"),
                                    QStringLiteral("Record the game into FILE, a script anyone can play back."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption play(QStringLiteral("play"),
                                  QStringLiteral("Show the recording in FILE in the game window (F5 ends it)."),
                                  QStringLiteral("FILE"));
    parser.addOption(record);
    parser.addOption(play);
    // Qt's own options (-platform xcb, -style Fusion, ...) are unknown to this
    // parser and are left for QApplication; only the parse result is used.
    const bool parsed = parser.parse(QCoreApplication::arguments());

    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        print(stdout, parser.helpText() + QLatin1Char('\n') + whereText());
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("dotrun %1\n").arg(QCoreApplication::applicationVersion()));
        return 0;
    }
    // A missing file name is the one parse error that concerns this parser.
    const bool missingFile = !parsed && (QCoreApplication::arguments().endsWith(QStringLiteral("--record")) ||
                                         QCoreApplication::arguments().endsWith(QStringLiteral("--play")));
    if (missingFile || (parser.isSet(record) && parser.value(record).isEmpty()) ||
        (parser.isSet(play) && parser.value(play).isEmpty())) {
        print(stderr, QStringLiteral("dotrun: %1\n").arg(QString::fromUtf8(texts::OptionNeedsFile)));
        return 2;
    }
    if (parser.isSet(record) && parser.isSet(play)) {
        print(stderr, QStringLiteral("dotrun: %1\n").arg(QString::fromUtf8(texts::OptionsTogether)));
        return 2;
    }
    if (files) {
        files->record = parser.value(record);
        files->play = parser.value(play);
    }
    for (const QString &name : parser.unknownOptionNames()) {
        if (QCoreApplication::arguments().contains(QStringLiteral("--") + name)) {
            print(stderr, QStringLiteral("dotrun: unknown option --%1 (try dotrun --help)\n").arg(name));
            return 2;
        }
    }
    return std::nullopt;
}

bool displayAvailable(const char *platform, const char *x11, const char *wayland)
{
    if (!nonEmpty(platform))
        return nonEmpty(x11) || nonEmpty(wayland);
    const QStringList plugins = QString::fromLocal8Bit(platform).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &entry : plugins) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        if (name == QLatin1String("xcb")) {
            if (nonEmpty(x11))
                return true;
        } else if (name.startsWith(QLatin1String("wayland"))) {
            if (nonEmpty(wayland))
                return true;
        } else if (!name.isEmpty()) {
            // offscreen, minimal, vnc, eglfs, ...: no window system to find.
            return true;
        }
    }
    return false;
}

bool displayAvailable()
{
#if defined(Q_OS_LINUX)
    return displayAvailable(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
#else
    return true;
#endif
}

}  // namespace dotrun
