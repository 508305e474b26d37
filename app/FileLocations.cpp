/*
 * Decides which level file is used and where the scores are kept. locateFiles with arguments holds
 * the search order, and the version without them supplies the real directories, for which a
 * QCoreApplication must exist. levelSearch lists the same places in the same order for the error
 * message, so a change to one order has to be made in the other. An empty user directory means
 * that no home was found, and several functions test for it.
 */
#include "FileLocations.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Platform.h"
#include "ScoreFile.h"
#include "Texts.h"

#ifndef DOTRUN_DATADIR_FROM_BINDIR
// Taken relative to the program's directory: a program in /opt/dotrun/bin gets
// /opt/dotrun/share/dotrun.
#define DOTRUN_DATADIR_FROM_BINDIR "../share/dotrun"
#endif

namespace dotrun {

namespace {

const char kGameDir[] = "dotrun";

QString levelIn(const QString &dir)
{
    return QDir(dir).filePath(QString::fromLatin1(LevelFileName));
}

// An empty directory is turned down first, because QDir would take it for the current one and find
// a level file there by chance.
bool hasLevel(const QString &dir)
{
    return !dir.isEmpty() && QFileInfo(levelIn(dir)).isFile();
}

}  // namespace

FileLocations locateFiles(const QString &programDirectory, const QString &userDataDirectory,
                          const QStringList &dataDirectories)
{
    // A level file beside the program wins over the others and moves the scores there as well; the
    // final true marks this portable case.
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
    // Nothing was found, yet a path is still returned: the place where the file would be expected.
    // A filled levelFile is therefore no proof that the file exists.
    found.levelFile = levelIn(dataDirectories.isEmpty() ? userDataDirectory : dataDirectories.first());
    return found;
}

namespace {

// Null, empty and relative values all give an empty string, so callers have a single case to test:
// "data" gives nothing, "/srv/data/" gives "/srv/data".
QString absoluteOrEmpty(const char *value)
{
    const QString path = value ? QFile::decodeName(value) : QString();
    return QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : QString();
}

// The home directory the user database gives for this user, or empty.
QString homeOfUser()
{
    // The entry is in storage that a later lookup may overwrite, so the directory is converted at
    // once.
    const struct passwd *entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? absoluteOrEmpty(entry->pw_dir) : QString();
}

// The installed game data directories, in order of precedence: those of
// XDG_DATA_DIRS (absolute entries only), then the one the program was
// installed with, found from its own directory.
QStringList installedDataDirectories(const QString &user)
{
    QStringList dirs;
    // Compares cleaned paths, so user must come in cleaned as well. "/usr/share:/usr/share/"
    // yields one entry, at the first position.
    auto add = [&](const QString &dir) {
        const QString clean = QDir::cleanPath(dir);
        if (!clean.isEmpty() && clean != user && !dirs.contains(clean))
            dirs.append(clean);
    };
    QString list = qEnvironmentVariable("XDG_DATA_DIRS");
    // A variable set to nothing counts as unset and gets the standard default.
    if (list.isEmpty())
        list = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString &base : list.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(base))
            add(QDir(base).filePath(QString::fromLatin1(kGameDir)));
    // The tree the program was installed in may be missing from XDG_DATA_DIRS
    // (e.g. /opt/dotrun/share), so its data directory is always searched, last.
    add(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromUtf8(DOTRUN_DATADIR_FROM_BINDIR)));
    return dirs;
}

}  // namespace

// An absolute XDG_DATA_HOME is taken first, then HOME, then the user database. With only
// HOME=/home/u the result is /home/u/.local/share/dotrun; with none of them usable it is empty.
QString userDataDirectory(const char *xdgDataHome, const char *home, const QString &homeOfUser)
{
    QString base = absoluteOrEmpty(xdgDataHome);
    if (base.isEmpty()) {
        QString homeDir = absoluteOrEmpty(home);
        if (homeDir.isEmpty())
            homeDir = homeOfUser;
        if (homeDir.isEmpty())
            return QString();
        base = QDir(homeDir).filePath(QStringLiteral(".local/share"));
    }
    return QDir(base).filePath(QString::fromLatin1(kGameDir));
}

QString userDataDirectory()
{
    return userDataDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), homeOfUser());
}

QString shippedLevelFile()
{
    const QString user = userDataDirectory();
    QStringList dirs{QCoreApplication::applicationDirPath()};
    // The list leaves out the user's directory, so a maze kept there is not taken for the shipped
    // one. Unlike locateFiles, this function returns an empty string when nothing is found.
    dirs += installedDataDirectories(QDir::cleanPath(user));
    for (const QString &dir : dirs)
        if (hasLevel(dir))
            return levelIn(dir);
    return QString();
}

LevelSearch levelSearch(const QString &programDirectory, const QString &userDataDirectory,
                        const QStringList &dataDirectories)
{
    LevelSearch s;
    s.besideProgram = levelIn(programDirectory);
    if (!userDataDirectory.isEmpty())
        s.userData = levelIn(userDataDirectory);
    for (const QString &dir : dataDirectories)
        s.installed.append(levelIn(dir));
    return s;
}

LevelSearch levelSearch()
{
    const QString user = userDataDirectory();
    return levelSearch(QCoreApplication::applicationDirPath(), user, installedDataDirectories(QDir::cleanPath(user)));
}

QString levelNotFound(const LevelSearch &search)
{
    std::vector<std::string> installed;
    for (const QString &path : search.installed)
        installed.push_back(QDir::toNativeSeparators(path).toStdString());
    return QString::fromStdString(
        texts::levelNotFoundAnywhere(QDir::toNativeSeparators(search.besideProgram).toStdString(),
                                     QDir::toNativeSeparators(search.userData).toStdString(), installed));
}

FileLocations locateFiles()
{
    const QString user = userDataDirectory();
    return locateFiles(QCoreApplication::applicationDirPath(), user, installedDataDirectories(QDir::cleanPath(user)));
}

FileLocations filesFor(const QString &levelFile, const QString &scoreDirectory)
{
    // A relative path is resolved against the current directory now, so a later change of
    // directory does not matter.
    return {QFileInfo(levelFile).absoluteFilePath(), scoreDirectory, false};
}

FileLocations ownMazeLocation(const QString &programDirectory)
{
    const QString user = userDataDirectory();
    // Without this test locateFiles would build a path from the empty directory, one relative to
    // wherever the program was started.
    if (!hasLevel(programDirectory) && user.isEmpty())
        return {QString(), QString(), false};
    // With no installed directories the choice is between the program's
    // directory and the user's.
    return locateFiles(programDirectory, user, {});
}

QString scoreFile(const FileLocations &locations)
{
    // For display: with no score directory, a descriptive text takes the place of the folder in
    // the path.
    if (locations.scoreDirectory.isEmpty())
        return QString::fromStdString(scoreFilePath(texts::UserDataPlace));
    return QDir::toNativeSeparators(QString::fromStdString(scoreFilePath(locations.scoreDirectory.toStdString())));
}

}  // namespace dotrun
