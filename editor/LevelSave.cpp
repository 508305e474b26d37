#include "LevelSave.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Leftovers.h"
#include "MazeModel.h"
#include "PathParts.h"

namespace dotrun::editor {

namespace {

// ".NAME.dotrun-": the start of the files a save writes beside NAME.
std::string partStart(const std::string &path)
{
    // Built by appending: GCC 12 at -O3 warns wrongly of overlapping copies
    // in "." + name.
    std::string start = ".";
    start += nameOf(path);
    start += ".dotrun-";
    return start;
}

// Removes the files saves of path left when their process was killed.
void removeStaleParts(const std::string &path)
{
    removeLeftovers(folderOf(path), partStart(path), LeftoverKind::File);
}

bool writeAll(int fd, const std::string &bytes, off_t at)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool readAll(int fd, std::string &bytes)
{
    char buffer[65536];
    bytes.clear();
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

LevelSave failure(const std::string &where, bool folder = false)
{
    LevelSave r;
    r.error = errno;
    r.where = where;
    r.folder = folder;
    return r;
}

// A new file beside target, "…dotrun-PID-XXXXXX", open for writing.
int makePart(const std::string &target, std::string &part)
{
    part = folderOf(target) + "/" + partStart(target) + std::to_string(::getpid()) + "-XXXXXX";
    const int fd = ::mkostemp(part.data(), O_CLOEXEC);
    // Marked as this process's, so that only a part whose save is gone is
    // ever removed by another.
    if (fd >= 0)
        markOwnFile(fd);
    return fd;
}

// ".NAME.dotrun-backup-": the start of the copies of the old maze that a
// save of a file of several names keeps beside it while it writes. No
// clean-up of leftovers ever takes them (their names differ from the parts').
std::string backupStart(const std::string &path)
{
    std::string start = ".";
    start += nameOf(path);
    start += ".dotrun-backup-";
    return start;
}

// The backup's name for a part made beside target: "….dotrun-backup-" and
// the part's "PID-XXXXXX".
std::string backupFor(const std::string &target, const std::string &part)
{
    const std::string mark = ".dotrun-";
    return folderOf(target) + "/" + backupStart(target) + part.substr(part.rfind(mark) + mark.size());
}

// Makes the names made in the folder lasting (a new file's name survives a
// system crash). A file system that cannot sync a folder keeps them anyway.
bool syncFolder(const std::string &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    ::close(fd);
    return synced;
}

// Writes bytes as the whole of the open file, on the disk, and reads it back:
// true only when the file holds exactly bytes.
bool writeWhole(int fd, const std::string &bytes)
{
    if (!writeAll(fd, bytes, 0) || ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd) != 0)
        return false;
    std::string back;
    if (!readAll(fd, back))
        return false;
    if (back != bytes) {
        errno = EIO;
        return false;
    }
    return true;
}

// Another user's file, which a process not run as root cannot keep theirs.
bool ofAnother(const struct stat &st)
{
    return ::geteuid() != 0 && st.st_uid != ::geteuid();
}

}  // namespace

std::vector<std::string> findSaveBackups(const std::string &path)
{
    int linkError = 0;
    const std::string target = resolveLinks(path, &linkError);
    std::vector<std::string> found;
    if (linkError != 0)
        return found;
    const std::string folder = folderOf(target), start = backupStart(target);
    DIR *d = ::opendir(folder.c_str());
    if (!d)
        return found;
    while (const dirent *e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() <= start.size() || name.compare(0, start.size(), start) != 0)
            continue;
        // PID-XXXXXX, of a process that is gone (a live one is saving now).
        char *end = nullptr;
        const long pid = std::strtol(name.c_str() + start.size(), &end, 10);
        if (pid <= 0 || *end != '-' || std::strlen(end) != 7)
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        const std::string full = folder + "/" + name;
        struct stat st {};
        if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        found.push_back(full);
    }
    ::closedir(d);
    std::sort(found.begin(), found.end());
    return found;
}

// The backup's bytes; false, with errno, when it cannot be read.
static bool readBackup(const std::string &backup, std::string &bytes)
{
    const int fd = ::open(backup.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool read =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= MaxBackupBytes && readAll(fd, bytes);
    const int err = errno;
    ::close(fd);
    if (!read)
        errno = st.st_size > MaxBackupBytes ? EFBIG : err;
    return read;
}

LevelSave restoreSaveBackup(const std::string &path, const std::string &backup)
{
    std::string bytes;
    if (!readBackup(backup, bytes))
        return failure(backup);
    // Written as any save (in place for a file of several names, with a
    // backup of its own); the old backup goes only when that succeeded.
    LevelSave r = saveLevelFile(path, bytes, [] { return true; });
    if (r.ok)
        ::unlink(backup.c_str());
    return r;
}

bool backupIsRedundant(const std::string &path, const std::string &backup)
{
    int linkError = 0;
    const std::string target = resolveLinks(path, &linkError);
    std::string saved, now;
    if (linkError != 0 || !readBackup(backup, saved))
        return false;
    const int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool read = readAll(fd, now);
    ::close(fd);
    return read && now == saved;
}

bool fileOfAnother(const std::string &path, std::string *owner)
{
    struct stat st {};
    if (::stat(resolveLinks(path, nullptr).c_str(), &st) != 0 || !ofAnother(st))
        return false;
    if (owner) {
        const struct passwd *pw = ::getpwuid(st.st_uid);
        *owner = pw ? pw->pw_name : std::to_string(st.st_uid);
    }
    return true;
}

std::string resolveLinks(const std::string &path, int *error)
{
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return at;
        std::string target(4096, '\0');
        const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
        if (n <= 0) {
            if (error)
                *error = errno;
            return at;
        }
        target.resize(static_cast<std::size_t>(n));
        at = target.front() == '/' ? target : folderOf(at) + "/" + target;
    }
    if (error)
        *error = ELOOP;
    return path;
}

LevelOpenCheck checkLevelFileToOpen(const std::string &path)
{
    LevelOpenCheck c;
    int linkError = 0;
    c.target = resolveLinks(path, &linkError);
    if (linkError == ELOOP) {
        c.kind = LevelOpenCheck::LinkLoop;
        return c;
    }
    struct stat st {};
    if (::stat(c.target.c_str(), &st) != 0) {
        c.error = errno;
        struct stat link {};
        if (c.error == ENOENT)
            c.kind = ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) ? LevelOpenCheck::Dangling
                                                                                : LevelOpenCheck::Missing;
        else
            c.kind = LevelOpenCheck::Unreadable;
        return c;
    }
    if (S_ISDIR(st.st_mode)) {
        c.kind = LevelOpenCheck::Directory;
    } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
        c.kind = LevelOpenCheck::Device;
    } else if (!S_ISREG(st.st_mode)) {
        c.kind = LevelOpenCheck::NotRegular;
    } else if (st.st_size > MaxOpenedLevelBytes) {
        c.kind = LevelOpenCheck::TooLarge;
        c.size = st.st_size;
    } else if (::access(c.target.c_str(), R_OK) != 0) {
        c.kind = LevelOpenCheck::Unreadable;
        c.error = errno;
    }
    return c;
}

LevelSave saveLevelFile(const std::string &path, const std::string &text,
                        const std::function<bool()> &mayReplaceReadOnly)
{
    int linkError = 0;
    const std::string target = resolveLinks(path, &linkError);
    if (linkError != 0) {
        errno = linkError;
        return failure(path);
    }
    removeStaleParts(target);

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return failure(target);
    if (exists && !S_ISREG(old.st_mode)) {
        errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        return failure(target);
    }
    if (exists && ((old.st_mode & 0222) == 0 || ofAnother(old))) {
        // Read-only, or another user's: kept unless the user says otherwise
        // (root could write it).
        if (!mayReplaceReadOnly || !mayReplaceReadOnly()) {
            LevelSave r;
            r.declined = true;
            r.error = EACCES;
            r.where = target;
            return r;
        }
    }

    if (exists && old.st_nlink > 1) {
        // Hard links: every name must see the new maze, so the file itself is
        // written. A copy of the old contents beside it puts it back should
        // the write fail half-way.
        int file = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
        // A read-only file the user chose to replace is made writable for
        // the write; its mode is set again below.
        if (file < 0 && errno == EACCES && (old.st_mode & 0222) == 0 &&
            ::chmod(target.c_str(), (old.st_mode & 07777) | S_IWUSR) == 0)
            file = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
        if (file < 0) {
            const int err = errno;
            ::chmod(target.c_str(), old.st_mode & 07777);
            errno = err;
            return failure(target);
        }
        // The copy of the old maze is the only whole one while the file is
        // rewritten: it is written under a part's name and takes the
        // backup's name only when whole (a backup's name always holds the
        // whole old maze), that name is on the disk before the file changes,
        // and it goes only once the file reads back whole (the new maze, or
        // the old one put back). Should the program die in between, the next
        // open of the maze offers it back (findSaveBackups).
        std::string before, part, backup;
        const int copy = makePart(target, part);
        bool copied = copy >= 0 && readAll(file, before) && writeAll(copy, before, 0) && ::fsync(copy) == 0;
        if (copied) {
            unmarkOwnFile(copy);
            const std::string name = backupFor(target, part);
            copied = ::link(part.c_str(), name.c_str()) == 0;
            if (copied) {
                backup = name;
                ::unlink(part.c_str());
                part.clear();
                copied = syncFolder(folderOf(target));
            }
        }
        const int copyErr = errno;
        if (copy >= 0)
            ::close(copy);
        if (!copied) {
            if (!part.empty())
                ::unlink(part.c_str());
            if (!backup.empty())
                ::unlink(backup.c_str());
            ::close(file);
            ::chmod(target.c_str(), old.st_mode & 07777);
            errno = copyErr;
            return failure(copy < 0 ? folderOf(target) : target, copy < 0);
        }
        const bool written = writeWhole(file, text);
        const int err = errno;
        const bool whole = written || writeWhole(file, before);
        ::close(file);
        ::chmod(target.c_str(), old.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID));
        if (whole)
            ::unlink(backup.c_str());
        if (!written) {
            errno = err;
            LevelSave r = failure(target);
            if (!whole)
                r.backup = backup;
            return r;
        }
        LevelSave r;
        r.ok = true;
        return r;
    }

    // One name: a new file beside it takes its place at once.
    std::string part;
    const int fd = makePart(target, part);
    if (fd < 0)
        return failure(folderOf(target), true);
    auto fail = [&] {
        const int err = errno;
        ::close(fd);
        ::unlink(part.c_str());
        errno = err;
        return failure(target);
    };
    if (exists) {
        // The owner and group where the process may set them (root, or a
        // group of the user's), then the mode without setuid and setgid.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0)
            (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        ::fchmod(fd, old.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID));
    } else {
        ::fchmod(fd, 0666 & ~currentUmask());
    }
    if (!writeAll(fd, text, 0))
        return fail();
    // The maze keeps no mark once it has its name.
    unmarkOwnFile(fd);
    if (::fsync(fd) != 0 && errno != EINVAL)
        return fail();
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(part.c_str());
        errno = err;
        return failure(target);
    }
    if (::rename(part.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(part.c_str());
        errno = err;
        return failure(target);
    }
    LevelSave r;
    r.ok = true;
    return r;
}

bool writeLevelFile(const std::string &path, const std::string &text, int *error)
{
    const LevelSave r = saveLevelFile(path, text);
    if (!r.ok && error)
        *error = r.error;
    return r.ok;
}

}  // namespace dotrun::editor
