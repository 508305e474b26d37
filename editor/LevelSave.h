// Saving a level file so that the user keeps what they have: through a
// symbolic link to the file it names, keeping hard links, the owner and group
// (where the process may set them) and the mode without setuid and setgid,
// never replacing a read-only file unasked, and atomic: the old file stays
// whole until the new one takes its place.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace dotrun::editor {

struct LevelSave {
    bool ok = false;
    bool declined = false;  // a read-only file the user chose to keep
    int error = 0;          // errno's value on failure
    std::string where;      // the path the failure is about (the file, its folder, a link)
    bool folder = false;    // where is the folder that could not take the new file
    // A file of several names that could be neither written nor put back:
    // the copy of the old maze, kept, the only whole one.
    std::string backup;
};

// Writes text to the file at path. A symbolic link (a chain of them) is
// followed to the file it names, which is written (made, for a dangling
// link); a link loop fails with ELOOP. A file of one name is replaced by a
// new one written beside it (".NAME.dotrun-PID-XXXXXX", removed on failure)
// and renamed over it; a file of several names (hard links) is written in
// place, in one write of its few kilobytes, after a copy of the old contents
// beside it (".NAME.dotrun-backup-PID-XXXXXX") that puts it back when the
// write fails; the copy is removed only once the file reads back whole, and
// is kept (LevelSave::backup) when neither maze could be written. A
// read-only file, or one of another user that the save cannot keep theirs
// (fileOfAnother), is replaced only when mayReplaceReadOnly (asked then) says
// so. What saves of dead processes left in the folder is removed first.
LevelSave saveLevelFile(const std::string &path, const std::string &text,
                        const std::function<bool()> &mayReplaceReadOnly = {});

// The copies of the old maze that saves of the file at path (after its links)
// left beside it when their process died while writing the file in place:
// the file may be broken, and a copy may be the only whole maze. Those of
// live processes (saving now) are not listed.
std::vector<std::string> findSaveBackups(const std::string &path);
// Whether the file at path holds exactly what the backup holds (the save
// died before it changed the file): the backup is then no only copy.
bool backupIsRedundant(const std::string &path, const std::string &backup);
// Writes the backup's maze to the file at path as a save does (in place for
// a file of several names, with a backup of its own) and removes the backup
// only once that succeeded.
LevelSave restoreSaveBackup(const std::string &path, const std::string &backup);
// The largest backup read back: far more than any maze.
inline constexpr long long MaxBackupBytes = 16 << 20;
// Whether the file at path (after its links) belongs to another user than
// the one saving, who is not root: a save over it makes the new file the
// saver's, or writes another user's file. Its owner's name in *owner.
bool fileOfAnother(const std::string &path, std::string *owner = nullptr);

// The file a path names after its symbolic links; ELOOP in *error for a loop.
std::string resolveLinks(const std::string &path, int *error);

// The largest level file the editor opens: a maze of 18 lines of 22 codes is
// a few kilobytes; a larger file is refused at once with its size, before
// anything of it is read.
inline constexpr long long MaxOpenedLevelBytes = 1 << 20;

// Why the file at path cannot be opened as a level file, looked at before it
// is read: what the path names and whether it may be read.
struct LevelOpenCheck {
    enum Kind {
        Fine,
        Missing,   // nothing there (a new maze under that name)
        Dangling,  // a symbolic link to a file that is not there (target)
        LinkLoop,  // symbolic links that lead round in a circle
        Directory,
        Device,
        NotRegular,  // a FIFO or a socket
        Unreadable,  // error: errno's value
        TooLarge,    // size
    };
    Kind kind = Fine;
    std::string target;  // the file after the links
    long long size = 0;
    int error = 0;
};
LevelOpenCheck checkLevelFileToOpen(const std::string &path);

}  // namespace dotrun::editor
