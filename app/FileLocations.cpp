#include "FileLocations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef DOTRUN_DATADIR_FROM_BINDIR
#define DOTRUN_DATADIR_FROM_BINDIR "../share/dotrun"
#endif

namespace dotrun {

namespace {

const char kLevelName[] = "map.dat";
const char kGameDir[] = "dotrun";

QString levelIn(const QString &dir)
{
    return QDir(dir).filePath(QString::fromLatin1(kLevelName));
}

bool hasLevel(const QString &dir)
{
    return !dir.isEmpty() && QFileInfo(levelIn(dir)).isFile();
}

}  // namespace

FileLocations locateFiles(const QString &programDirectory, const QString &userDataDirectory,
                          const QStringList &dataDirectories)
{
    if (hasLevel(programDirectory))
        return {levelIn(programDirectory), QDir::cleanPath(programDirectory), true};

    FileLocations found{QString(), QDir::cleanPath(userDataDirectory), false};
    if (hasLevel(userDataDirectory)) {
        found.levelFile = levelIn(userDataDirectory);
        return found;
    }
    for (const QString &dir : dataDirectories) {
        if (hasLevel(dir)) {
            found.levelFile = levelIn(dir);
            return found;
        }
    }
    found.levelFile = levelIn(dataDirectories.isEmpty() ? userDataDirectory : dataDirectories.first());
    return found;
}

QString userDataDirectory()
{
    // Derived from the generic location rather than AppDataLocation, so that
    // it does not depend on the application and organisation names having
    // been set when it is asked (the command line asks before the windows
    // exist). The result is the same: $XDG_DATA_HOME/dotrun.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QString::fromLatin1(kGameDir));
}

QStringList installedDataDirectories()
{
    const QString user = QDir::cleanPath(userDataDirectory());
    QStringList dirs;
    auto add = [&](const QString &dir) {
        const QString clean = QDir::cleanPath(dir);
        if (!clean.isEmpty() && clean != user && !dirs.contains(clean))
            dirs.append(clean);
    };
    for (const QString &base : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        add(QDir(base).filePath(QString::fromLatin1(kGameDir)));
    // The tree the program was installed in may be missing from XDG_DATA_DIRS
    // (e.g. /opt/dotrun/share), so its data directory, found from the
    // program's own directory, is always searched, last.
    add(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromUtf8(DOTRUN_DATADIR_FROM_BINDIR)));
    return dirs;
}

FileLocations locateFiles()
{
    return locateFiles(QCoreApplication::applicationDirPath(), userDataDirectory(), installedDataDirectories());
}

bool makeScoreDirectory(const FileLocations &locations)
{
    return QDir().mkpath(locations.scoreDirectory);
}

}  // namespace dotrun
