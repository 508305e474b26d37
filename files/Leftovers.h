// Files and folders that a process keeps for a while are named
// START + PID + "-" + six characters (those of mkstemp or mkdtemp). A process
// killed with SIGKILL cannot remove its own, so the next process that makes
// one in the same place removes those whose process is gone.
//
// A name alone proves nothing: anybody may call a folder "dotrun-2024-photos",
// and in a folder without the sticky bit another user may rename a victim's
// folder to a dead process's name. So each one also carries its maker's mark,
// made with it: the host, the system's boot id, the PID namespace and the
// process id. A folder holds it in a file of its own (MarkFileName), a file
// in an extended attribute (MarkAttribute). Only an entry of this user whose
// mark names a process that is surely gone is removed: one of the same host
// made before the system last started, or of this boot and PID namespace with
// no such process now. An entry of another PID namespace, of another host, or
// without a mark stays. Entries are opened without following links and
// removed through the opened folder, never outside the folder given.
#pragma once

#include <string>

#include <sys/types.h>

namespace dotrun {

enum class LeftoverKind { File, Folder };

inline constexpr const char MarkFileName[] = ".dotrun-maker";
inline constexpr const char MarkAttribute[] = "user.dotrun.maker";

// This process's mark; empty when the system does not tell its boot id or
// PID namespace (then nothing of this process is ever removed by another).
std::string makerMark();
// The mark of the process pid of this host, boot and PID namespace (tests
// use it to make what a dead process would have left).
std::string makerMarkFor(long pid);

// Whether mark names a process that is surely gone; pid is the one in the
// entry's name, which the mark must name too.
bool makerGone(const std::string &mark, long pid);

// A folder of this process's own, made with mkdtemp in dir as
// START + PID + "-XXXXXX" and marked at once. On failure path is empty and
// error holds the system's reason; pattern is what mkdtemp was given.
struct OwnFolder {
    std::string path;
    std::string pattern;
    int error = 0;
    dev_t device = 0;
    ino_t inode = 0;
};
OwnFolder makeOwnFolder(const std::string &dir, const std::string &start);
// Removes the folder with all it holds, if the path still names the folder
// made (never what another user put in its place).
void removeOwnFolder(const OwnFolder &folder);

// Marks an open file as this process's (MarkAttribute); false where the file
// system keeps no extended attributes, and the file then is never removed by
// another process. unmarkOwnFile takes the mark off again (before the file
// takes its final name).
bool markOwnFile(int fd);
void unmarkOwnFile(int fd);

// Removes the entries of dir named exactly START + PID + "-XXXXXX" that are
// of the given kind (a regular file of one name, or a folder with all it
// holds), belong to this user, and whose mark names a process that is gone.
// This process's own are kept.
void removeLeftovers(const std::string &dir, const std::string &start, LeftoverKind kind);

}  // namespace dotrun
