// Saving a level file so that the user keeps what they have: through a
// symbolic link to the file it names, keeping hard links, the owner and group
// (where the process may set them) and the mode without setuid and setgid,
// never replacing a read-only file unasked, and atomic: the old file stays
// whole until the new one takes its place.
#pragma once

#include <functional>
#include <string>

namespace dotrun::editor {

struct LevelSave {
    bool ok = false;
    bool declined = false;  // a read-only file the user chose to keep
    int error = 0;          // errno's value on failure
    std::string where;      // the path the failure is about (the file, its folder, a link)
    bool folder = false;    // where is the folder that could not take the new file
};

// Writes text to the file at path. A symbolic link (a chain of them) is
// followed to the file it names, which is written (made, for a dangling
// link); a link loop fails with ELOOP. A file of one name is replaced by a
// new one written beside it (".NAME.dotrun-PID-XXXXXX", removed on failure)
// and renamed over it; a file of several names (hard links) is written in
// place, in one write of its few kilobytes, after a copy of the old contents
// beside it that puts it back when the write fails and is removed after. A
// read-only file is replaced only when mayReplaceReadOnly (asked then) says
// so. What saves of dead processes left in the folder is removed first.
LevelSave saveLevelFile(const std::string &path, const std::string &text,
                        const std::function<bool()> &mayReplaceReadOnly = {});

// The file a path names after its symbolic links; ELOOP in *error for a loop.
std::string resolveLinks(const std::string &path, int *error);

}  // namespace dotrun::editor
