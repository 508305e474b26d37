// A temporary folder of the program's own (in TMPDIR, else /tmp), removed
// with everything in it when the object goes. Its name holds the process id,
// "dotrun-PID-XXXXXX", and it holds its maker's mark (Leftovers.h): a folder
// left by a process that is gone (killed with SIGKILL, which no program can
// answer) is removed by the next one made, and nothing else is.
#pragma once

#include <QString>

#include "Leftovers.h"

namespace dotrun {

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    bool isValid() const { return !path_.isEmpty(); }
    QString path() const { return path_; }
    // When not valid: the folder's pattern and the system's reason.
    QString pattern() const { return pattern_; }
    int error() const { return error_; }

    // The folder the program makes its temporary folders in: TMPDIR as it
    // is set (a relative one from the current folder), else /tmp. Never
    // another folder in place of a missing TMPDIR: making the folder then
    // fails with the reason.
    static QString parentFolder();
    // Removes the folders "dotrun-PID-XXXXXX" in dir that processes now gone
    // made and marked.
    static void removeStale(const QString &dir);

private:
    OwnFolder folder_;
    QString path_;
    QString pattern_;
    int error_ = 0;
};

}  // namespace dotrun
