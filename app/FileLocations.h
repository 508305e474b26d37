// Where the game finds its level file and keeps its score file.
//
// A portable copy (map.dat beside the executable) keeps both files in the
// program's directory, as it always has. An installed copy reads map.dat from
// the first data directory that holds one, the user's own data directory
// first, and keeps score.dat in the user's data directory, since the program's
// directory is read-only there.
#pragma once

#include <QString>
#include <QStringList>

namespace dotrun {

struct FileLocations {
    QString levelFile;       // full path of map.dat
    QString scoreDirectory;  // the directory that holds (or will hold) score.dat
    bool portable;           // true when both lie in the program's directory
};

// The choice itself, from explicit directories. userDataDirectory is the
// user's own game data directory (e.g. ~/.local/share/dotrun);
// dataDirectories are the installed game data directories in order of
// precedence. When no directory holds map.dat, levelFile names the one in the
// first installed directory (or the user's, without any), so that the game's
// message about a missing level names a sensible place.
FileLocations locateFiles(const QString &programDirectory, const QString &userDataDirectory,
                          const QStringList &dataDirectories);

// The choice for this process: the executable's directory, the user's data
// directory and the system data directories (XDG_DATA_DIRS, then the
// directory the build installs into). Needs a QCoreApplication.
FileLocations locateFiles();

// The user's game data directory from the environment: $XDG_DATA_HOME/dotrun
// when XDG_DATA_HOME is an absolute path (a relative one is ignored, as the
// XDG rules say), else HOME's .local/share/dotrun, with the home directory
// from the user database when HOME is unset or relative. Empty when no home
// directory is known at all.
QString userDataDirectory(const char *xdgDataHome, const char *home, const QString &homeOfUser);

// The same for this process's environment.
QString userDataDirectory();

// The game's own maze: the map.dat beside the program in a portable copy,
// else the one in the installed data directories (never the user's own);
// empty when there is none.
QString shippedLevelFile();

// The files of a game on the level file levelFile whose scores go to
// scoreDirectory (dotrun --maze FILE).
FileLocations filesFor(const QString &levelFile, const QString &scoreDirectory);

// Where the user's own maze goes so that the game whose program lies in
// programDirectory plays it: that copy's map.dat when it is a portable copy
// (portable is then true), else map.dat in the user's data directory, which
// an installed game reads first (empty without a home directory).
FileLocations ownMazeLocation(const QString &programDirectory);

// Where locateFiles looked for map.dat, in its order: beside the program,
// the user's data directory (none without a home) and the installed data
// directories; and the user's message when none of them holds one.
struct LevelSearch {
    QString besideProgram;
    QString userData;
    QStringList installed;
};
LevelSearch levelSearch(const QString &programDirectory, const QString &userDataDirectory,
                        const QStringList &dataDirectories);
// For this process, as locateFiles() searches.
LevelSearch levelSearch();
QString levelNotFound(const LevelSearch &search);

// The place --help and the messages name for score.dat in locations.
QString scoreFile(const FileLocations &locations);

}  // namespace dotrun
