#include "ScratchFolder.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

namespace dotrun {

ScratchFolder::ScratchFolder()
{
    const QString tmp = QDir::tempPath();
    removeStale(tmp);
    pattern_ = QDir(tmp).filePath(QStringLiteral("dotrun-%1-XXXXXX").arg(::getpid()));
    std::string path = QFile::encodeName(pattern_).toStdString();
    if (::mkdtemp(path.data()))
        path_ = QFile::decodeName(QByteArray::fromStdString(path));
    else
        error_ = errno;
}

ScratchFolder::~ScratchFolder()
{
    if (!path_.isEmpty())
        QDir(path_).removeRecursively();
}

void ScratchFolder::removeStale(const QString &dir)
{
    const QStringList names = QDir(dir).entryList({QStringLiteral("dotrun-*-??????")}, QDir::Dirs | QDir::Hidden);
    for (const QString &name : names) {
        const QStringList parts = name.split(QLatin1Char('-'));
        bool number = false;
        const long long pid = parts.size() == 3 ? parts.at(1).toLongLong(&number) : 0;
        if (!number || pid <= 0 || pid == ::getpid())
            continue;
        // Only the user's own folders, and only of processes that are gone.
        const QString path = QDir(dir).filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            QDir(path).removeRecursively();
    }
}

}  // namespace dotrun
