#include "ScratchFolder.h"

#include <cerrno>
#include <cstdlib>

#include <unistd.h>

#include <QDir>
#include <QFile>

#include "Leftovers.h"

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
    removeLeftovers(QFile::encodeName(dir).toStdString(), "dotrun-", LeftoverKind::Folder);
}

}  // namespace dotrun
