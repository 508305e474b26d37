// Files and folders that a process keeps for a while are named
// START + PID + "-" + six characters (those of mkstemp or mkdtemp). A process
// killed with SIGKILL cannot remove its own, so the next process that makes
// one in the same place removes those whose process is gone.
#pragma once

#include <string>

namespace dotrun {

enum class LeftoverKind { File, Folder };

// Removes the entries of dir named START + PID + "-XXXXXX" that are of the
// given kind (a regular file, or a folder with all it holds), belong to this
// user, and whose process no longer exists. This process's own are kept.
void removeLeftovers(const std::string &dir, const std::string &start, LeftoverKind kind);

}  // namespace dotrun
