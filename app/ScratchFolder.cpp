#include "ScratchFolder.h"

#include <QDir>
#include <QFile>

namespace dotrun {

ScratchFolder::ScratchFolder()
{
    const QString tmp = parentFolder();
    removeStale(tmp);
    folder_ = makeOwnFolder(QFile::encodeName(tmp).toStdString(), "dotrun-");
    pattern_ = QFile::decodeName(QByteArray::fromStdString(folder_.pattern));
    path_ = QFile::decodeName(QByteArray::fromStdString(folder_.path));
    error_ = folder_.error;
}

ScratchFolder::~ScratchFolder()
{
    removeOwnFolder(folder_);
}

QString ScratchFolder::parentFolder()
{
    // Not QDir::tempPath(): it answers "" for a TMPDIR that is not there,
    // and a folder would then be made in the current one.
    const QString set = qEnvironmentVariable("TMPDIR");
    if (set.isEmpty())
        return QStringLiteral("/tmp");
    return QDir::cleanPath(QDir::current().absoluteFilePath(set));
}

void ScratchFolder::removeStale(const QString &dir)
{
    removeLeftovers(QFile::encodeName(dir).toStdString(), "dotrun-", LeftoverKind::Folder);
}

}  // namespace dotrun
