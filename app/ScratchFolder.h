// A temporary folder of the program's own (TMPDIR, else /tmp), removed with
// everything in it when the object goes. Its name holds the process id,
// "dotrun-PID-XXXXXX": a folder left by a process that is gone (killed with
// SIGKILL, which no program can answer) is removed by the next one made.
#pragma once

#include <QString>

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

    // Removes the folders "dotrun-PID-XXXXXX" in dir whose process is gone.
    static void removeStale(const QString &dir);

private:
    QString path_;
    QString pattern_;
    int error_ = 0;
};

}  // namespace dotrun
