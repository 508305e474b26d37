#include "LevelSave.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Leftovers.h"
#include "MazeModel.h"

namespace dotrun::editor {

namespace {

std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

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
    return ::mkostemp(part.data(), O_CLOEXEC);
}

// Another user's file, which a process not run as root cannot keep theirs.
bool ofAnother(const struct stat &st)
{
    return ::geteuid() != 0 && st.st_uid != ::geteuid();
}

}  // namespace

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
        std::string before, part;
        const int copy = makePart(target, part);
        const bool copied = copy >= 0 && readAll(file, before) && writeAll(copy, before, 0) && ::fsync(copy) == 0;
        const int copyErr = errno;
        if (copy >= 0)
            ::close(copy);
        if (!copied) {
            if (copy >= 0)
                ::unlink(part.c_str());
            ::close(file);
            ::chmod(target.c_str(), old.st_mode & 07777);
            errno = copyErr;
            return failure(copy < 0 ? folderOf(target) : target, copy < 0);
        }
        const bool written =
            writeAll(file, text, 0) && ::ftruncate(file, static_cast<off_t>(text.size())) == 0 && ::fsync(file) == 0;
        const int err = errno;
        if (!written && writeAll(file, before, 0))
            (void)::ftruncate(file, static_cast<off_t>(before.size()));
        ::close(file);
        ::chmod(target.c_str(), old.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID));
        ::unlink(part.c_str());
        if (!written) {
            errno = err;
            return failure(target);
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
