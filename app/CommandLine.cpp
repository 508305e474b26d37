/*
 * Works on the argument list before the game starts and either returns an exit status or fills a
 * SessionFiles for whoever runs next. handleCommandLine makes a temporary QCoreApplication, so it
 * must run while no other application object exists. It answers help and version first, then turns
 * down wrong combinations, runs the maze check itself, and writes to the caller's struct only once
 * nothing was refused. The displayAvailable overloads and displayName stand apart from this: they
 * work from three environment settings and need no application object.
 */
#include "CommandLine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include "EditorTexts.h"
#include "FileLocations.h"
#include "GameTexts.h"
#include "LevelFile.h"
#include "MazeChecks.h"
#include "Platform.h"
#include "Texts.h"

#ifndef DOTRUN_VERSION
// Must be a quoted string literal, because QStringLiteral builds the version from it at compile
// time.
#define DOTRUN_VERSION "0"
#endif

namespace dotrun {

namespace {

// Text is written in the locale's encoding. The length comes from the encoded bytes, since one
// QString character may take several of them.
void print(std::FILE *to, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), to);
}

QString helpText()
{
    // Needs a live QCoreApplication, because locateFiles asks Qt for the program's directory.
    const FileLocations where = locateFiles();
    QString text = QString::fromUtf8(texts::HelpText);
    // Both values go into one arg call, which fills the places in a single pass; with chained
    // calls a path containing "%1" would itself be filled in.
    text += QString::fromUtf8(texts::HelpFiles).arg(QDir::toNativeSeparators(where.levelFile), scoreFile(where));
    if (where.portable)
        text += QString::fromUtf8(texts::HelpPortable);
    else
        text += QString::fromUtf8(texts::HelpOwnMaze).arg(QDir::toNativeSeparators(where.scoreDirectory));
    return text;
}

// Null and "" are treated alike, so a variable set to nothing counts as not set.
bool nonEmpty(const char *value)
{
    return value && *value;
}

// Prints the message and gives back 2, so that a caller can refuse and return in one statement.
int refuse(const char *text)
{
    print(stderr, QStringLiteral("dotrun: %1\n").arg(QString::fromUtf8(text)));
    return 2;
}

// --check-maze FILE...: the editor's checks on each level file, read as the
// editor reads it ("-" is standard input). Each file's findings follow its
// name when there is more than one. The status is the worst of the files':
// 0 when a level is playable, 1 when a check fails, 2 when a file cannot be
// read (its message goes to standard error).
int checkMazeFiles(const QStringList &paths)
{
    const char separator = systemDecimalSeparator();
    int worst = 0;
    bool first = true;
    for (const QString &path : paths) {
        // Only the bare word is standard input; a file of that name can still be given as "./-".
        const bool input = path == QLatin1String("-");
        const std::string name = input ? editor::texts::StandardInput : path.toStdString();
        // The file is opened under its name in the file system's encoding, while name keeps the
        // UTF-8 form for headings and messages.
        const editor::OpenedMaze opened = input ? editor::readMazeFrom(STDIN_FILENO, separator)
                                                : editor::openMaze(QFile::encodeName(path).toStdString(), separator);
        if (paths.size() > 1) {
            // With files a and b the output is "a:", its findings, an empty line, "b:" and its
            // findings. The empty line goes before each heading but the first, so none trails at
            // the end.
            print(stdout, QStringLiteral("%1%2:\n").arg(first ? QString() : QStringLiteral("\n"),
                                                        QString::fromStdString(name)));
            first = false;
        }
        if (!opened.refused.empty() || !opened.read.ok()) {
            const std::string message = !opened.refused.empty() ? editor::texts::notOpened(name, opened.refused)
                                                                : texts::levelFaultMessage(opened.read, name);
            // Standard output may be buffered while the error stream is not. Flushing first keeps
            // a file's heading ahead of its error when both go to the same place.
            std::fflush(stdout);
            print(stderr, QStringLiteral("dotrun: %1\n").arg(QString::fromStdString(message)));
            // 2 is the highest status, so it can be set outright, and the std::max below cannot
            // lower it: files ending in 2, 1 and 0 give 2.
            worst = 2;
            continue;
        }
        const auto found = editor::checkMaze(opened.maze);
        print(stdout, QString::fromStdString(editor::report(found)));
        if (!editor::playable(found))
            worst = std::max(worst, 1);
    }
    std::fflush(stdout);
    return worst;
}

}  // namespace

std::optional<int> handleCommandLine(int argc, char *argv[], SessionFiles *files)
{
    // Without arguments there is nothing to parse, and no Qt object is made.
    if (argc < 2)
        return std::nullopt;

    // Qt keeps a reference to argc, which here is this function's own copy and outlives app. app
    // is gone on return, so the caller can then make its own application object.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dotrun"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DOTRUN_VERSION));

    QCommandLineParser parser;
    // The descriptions stay empty because the help is printed by helpText and not by the parser.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    // The value name is what makes the parser expect a value after the option; those made without
    // one, such as --force, are plain flags.
    const QCommandLineOption record(QStringLiteral("record"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption play(QStringLiteral("play"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption maze(QStringLiteral("maze"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption exitAtEnd(QStringLiteral("exit-at-end"), QString());
    // --edit takes an optional file: the argument after it, unless that is an
    // option, or else the first argument that is no option.
    const QCommandLineOption edit(QStringLiteral("edit"), QString());
    const QCommandLineOption checkMaze(QStringLiteral("check-maze"), QString(), QStringLiteral("FILE"));
    // --export REC OUT.gif: the clip's file is the first argument that is no option.
    const QCommandLineOption exportClip(QStringLiteral("export"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption clipFrom(QStringLiteral("from"), QString(), QStringLiteral("TIME"));
    const QCommandLineOption clipTo(QStringLiteral("to"), QString(), QStringLiteral("TIME"));
    const QCommandLineOption force(QStringLiteral("force"), QString());
    for (const QCommandLineOption &option :
         {help, version, record, play, maze, edit, checkMaze, exitAtEnd, exportClip, clipFrom, clipTo, force})
        parser.addOption(option);
    // Qt's own options (-platform xcb, -style Fusion, ...) are unknown to this
    // parser and are left for QApplication; only the parse result is used.
    const QStringList arguments = QCoreApplication::arguments();
    // parse neither prints nor exits, unlike process, so a false result is only a hint that the
    // checks below interpret.
    const bool parsed = parser.parse(arguments);

    // Comes before the checks for errors, so "--help --bogus" still prints the help and returns 0.
    if (parser.isSet(help)) {
        print(stdout, helpText());
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("dotrun %1\n").arg(QCoreApplication::applicationVersion()));
        return 0;
    }
    // A missing file name is the one parse error that concerns this parser.
    bool missingFile = false;
    for (const QCommandLineOption &option : {record, play, maze, checkMaze}) {
        const QString name = QStringLiteral("--") + option.names().first();
        // "--play" as the last word fails the parse and is caught by the first test; "--play=" has
        // a value, but an empty one, and is caught by the second. The parse result matters because
        // the last word may be an option's name that another option took as its value.
        missingFile = missingFile || (!parsed && arguments.endsWith(name)) ||
                      (parser.isSet(option) && parser.value(option).isEmpty());
    }
    if (missingFile)
        return refuse(texts::OptionNeedsFile);
    // The first rule that applies gives the message, so the order of these checks is visible to
    // the user: --record, --play and --edit together are answered with OptionsTogether, not
    // EditAlone.
    if (parser.isSet(record) && parser.isSet(play))
        return refuse(texts::OptionsTogether);
    if (parser.isSet(maze) && parser.isSet(play))
        return refuse(texts::MazeWithPlay);
    if (parser.isSet(edit) && (parser.isSet(record) || parser.isSet(play) || parser.isSet(maze)))
        return refuse(texts::EditAlone);
    if (parser.isSet(checkMaze) &&
        (parser.isSet(record) || parser.isSet(play) || parser.isSet(maze) || parser.isSet(edit)))
        return refuse(texts::CheckMazeAlone);
    if (parser.isSet(exitAtEnd) && !parser.isSet(play))
        return refuse(texts::ExitAtEndWithoutPlay);
    if (parser.isSet(exportClip) && (parser.isSet(record) || parser.isSet(play) || parser.isSet(maze) ||
                                     parser.isSet(edit) || parser.isSet(checkMaze)))
        return refuse(texts::ClipAlone);
    if (!parser.isSet(exportClip) && (parser.isSet(clipFrom) || parser.isSet(clipTo) || parser.isSet(force)))
        return refuse(texts::ClipOptionsWithoutExport);
    // In "--export game.rec out.gif" the first name is the option's value and the second the one
    // positional argument allowed. A --from or --to left without its time at the end of the line
    // is refused here too.
    if ((!parsed && arguments.endsWith(QStringLiteral("--export"))) ||
        (parser.isSet(exportClip) &&
         (parser.value(exportClip).isEmpty() || parser.positionalArguments().size() != 1 ||
          parser.positionalArguments().first().isEmpty() ||
          (!parsed && (arguments.endsWith(QStringLiteral("--from")) || arguments.endsWith(QStringLiteral("--to")))))))
        return refuse(texts::ClipNeedsFiles);
    // The parser splits a word with one dash into letters, so "-platform" is reported as p, l, a
    // and so on. No argument reads "--p", hence it passes, while "--bogus" is found in the list
    // and ends the program with 2.
    for (const QString &name : parser.unknownOptionNames()) {
        if (arguments.contains(QStringLiteral("--") + name)) {
            print(stderr,
                  QStringLiteral("dotrun: %1\n").arg(QString::fromStdString(texts::unknownOption(name.toStdString()))));
            return 2;
        }
    }
    // Every file after --check-maze: the option's values and the words that
    // follow it.
    if (parser.isSet(checkMaze))
        return checkMazeFiles(parser.values(checkMaze) + parser.positionalArguments());
    if (files) {
        if (parser.isSet(exportClip)) {
            files->clip.recording = parser.value(exportClip);
            files->clip.output = parser.positionalArguments().first();
            files->clip.from = parser.value(clipFrom);
            files->clip.to = parser.value(clipTo);
            files->clip.force = parser.isSet(force);
        }
        // An option that was not given has an empty value, so these fields are overwritten even
        // then; clip and editFile are left as they were unless their option is set.
        files->record = parser.value(record);
        files->play = parser.value(play);
        files->exitAtEnd = parser.isSet(exitAtEnd);
        files->maze = parser.value(maze);
        files->edit = parser.isSet(edit);
        if (files->edit) {
            // The parser does not link a flag to the word after it, so the raw list is searched.
            // "--edit my.maze" takes the next word; in "my.maze --edit" there is none, and the
            // first positional argument is used.
            const qsizetype at = arguments.indexOf(QStringLiteral("--edit"));
            if (at >= 0 && at + 1 < arguments.size() && !arguments.at(at + 1).startsWith(QLatin1Char('-')))
                files->editFile = arguments.at(at + 1);
            else if (!parser.positionalArguments().isEmpty())
                files->editFile = parser.positionalArguments().first();
        }
    }
    return std::nullopt;
}

// Depends on its arguments alone and not on the environment, so any combination can be tried.
bool displayAvailable(const char *platform, const char *x11, const char *wayland)
{
    if (!nonEmpty(platform))
        return nonEmpty(x11) || nonEmpty(wayland);
    // With "wayland;xcb", an x11 of ":0" and no wayland value, the first entry fails and the
    // second gives true. Options are cut off, so "xcb:opt" counts as "xcb".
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
    // Reached when each listed plug-in lacks its display, and also when the value holds nothing
    // but separators.
    return false;
}

QString displayName()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray x11 = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    // Only the first plug-in listed is named, without its options: "wayland-egl:opt;xcb" gives
    // "wayland-egl".
    const QString first =
        QString::fromLocal8Bit(platform).section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 0, 0);
    // With no platform chosen, Wayland is named only when DISPLAY is empty; if both are set,
    // DISPLAY is reported. "wayland-0" is the name Wayland clients fall back to.
    if (first.startsWith(QLatin1String("wayland")) || (first.isEmpty() && x11.isEmpty() && !wayland.isEmpty()))
        return QStringLiteral("WAYLAND_DISPLAY=") + QString::fromLocal8Bit(wayland.isEmpty() ? "wayland-0" : wayland);
    // With nothing set at all the result is a bare "DISPLAY=".
    if (first.isEmpty() || first == QLatin1String("xcb"))
        return QStringLiteral("DISPLAY=") + QString::fromLocal8Bit(x11);
    return QStringLiteral("QT_QPA_PLATFORM=") + QString::fromLocal8Bit(platform);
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
