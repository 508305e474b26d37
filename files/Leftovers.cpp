#include "Leftovers.h"
#include "PathParts.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace dotrun {

namespace {

constexpr const char MarkHeading[] = "dotrun maker 1";
// A mark is a few lines; anything longer is no mark.
constexpr std::size_t LongestMark = 512;
// Scratch folders hold a file or two; deeper trees are not this program's.
constexpr int DeepestTree = 16;

std::string bootId()
{
    const int fd = ::open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buffer[64];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    std::string id(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back())))
        id.pop_back();
    return id;
}

std::string pidNamespace()
{
    struct stat st {};
    if (::stat("/proc/self/ns/pid", &st) != 0)
        return {};
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

std::string hostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

struct Identity {
    std::string host, boot, pidns;
    bool known() const { return !boot.empty() && !pidns.empty(); }
};

const Identity &ownIdentity()
{
    static const Identity identity{hostName(), bootId(), pidNamespace()};
    return identity;
}

// The value after "KEY " on a line of its own in mark; false without one.
bool field(const std::string &mark, const char *key, std::string &value)
{
    const std::string start = std::string(key) + " ";
    for (std::size_t at = 0; at < mark.size();) {
        std::size_t end = mark.find('\n', at);
        if (end == std::string::npos)
            end = mark.size();
        if (mark.compare(at, start.size(), start) == 0) {
            value = mark.substr(at + start.size(), end - at - start.size());
            return true;
        }
        at = end + 1;
    }
    return false;
}

// Whether c is one of the characters mkstemp and mkdtemp put for "XXXXXX".
bool templateChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// The process id in name after start, when the rest is exactly "PID-XXXXXX"; else 0.
long leftoverPid(const std::string &name, const std::string &start)
{
    if (name.size() <= start.size() || name.compare(0, start.size(), start) != 0)
        return 0;
    const std::string rest = name.substr(start.size());
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || dash > 10 || rest.size() != dash + 7 || rest[0] == '0')
        return 0;
    for (std::size_t k = 0; k < dash; ++k)
        if (!std::isdigit(static_cast<unsigned char>(rest[k])))
            return 0;
    for (std::size_t k = dash + 1; k < rest.size(); ++k)
        if (!templateChar(rest[k]))
            return 0;
    const long pid = std::strtol(rest.c_str(), nullptr, 10);
    return pid > 0 && pid <= 0x7FFFFFFF ? pid : 0;
}

// The mark file of the open folder fd, or empty.
std::string folderMark(int fd)
{
    const int mark = ::openat(fd, MarkFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (mark < 0)
        return {};
    struct stat st {};
    std::string text;
    if (::fstat(mark, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        static_cast<std::size_t>(st.st_size) <= LongestMark) {
        text.resize(LongestMark);
        const ssize_t n = ::read(mark, text.data(), text.size());
        text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    ::close(mark);
    return text;
}

// The mark attribute of the open file fd, or empty.
std::string fileMark(int fd)
{
    std::string text(LongestMark, '\0');
    const ssize_t n = ::fgetxattr(fd, MarkAttribute, text.data(), text.size());
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

// Removes everything in the open folder fd, through it: a link is removed,
// never followed.
void removeContents(int fd, int depth)
{
    if (depth > DeepestTree)
        return;
    const int listed = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (listed < 0)
        return;
    DIR *d = ::fdopendir(listed);
    if (!d) {
        ::close(listed);
        return;
    }
    std::vector<std::string> names;
    while (const dirent *e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    ::closedir(d);
    for (const std::string &name : names) {
        struct stat st {};
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0)
                continue;
            removeContents(sub, depth + 1);
            ::close(sub);
            ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(fd, name.c_str(), 0);
        }
    }
}

// Removes the folder name of the open folder parent, which must be the one
// open as fd (device and inode): its contents through fd, then the name,
// if it still names that folder.
void removeFolderAt(int parent, const std::string &name, int fd, const struct stat &st)
{
    removeContents(fd, 0);
    struct stat now {};
    if (::fstatat(parent, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
        now.st_ino == st.st_ino)
        ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

}  // namespace

std::string makerMarkFor(long pid)
{
    const Identity &self = ownIdentity();
    if (!self.known())
        return {};
    return std::string(MarkHeading) + "\nhost " + self.host + "\nboot " + self.boot + "\npidns " + self.pidns +
           "\npid " + std::to_string(pid) + "\n";
}

std::string makerMark()
{
    return makerMarkFor(::getpid());
}

bool makerGone(const std::string &mark, long pid)
{
    const Identity &self = ownIdentity();
    std::string host, boot, pidns, markPid;
    if (!self.known() || mark.rfind(std::string(MarkHeading) + "\n", 0) != 0 || !field(mark, "host", host) ||
        !field(mark, "boot", boot) || !field(mark, "pidns", pidns) || !field(mark, "pid", markPid))
        return false;
    // A name and a mark that disagree: a folder renamed, not one left so.
    if (markPid != std::to_string(pid))
        return false;
    // Another machine sharing the folder may run it still.
    if (host != self.host)
        return false;
    // Made before the system last started: every process of then is gone.
    if (boot != self.boot)
        return true;
    // Another PID namespace's pid names another process here.
    if (pidns != self.pidns)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

OwnFolder makeOwnFolder(const std::string &dir, const std::string &start)
{
    OwnFolder folder;
    folder.pattern =
        dir + (!dir.empty() && dir.back() == '/' ? "" : "/") + start + std::to_string(::getpid()) + "-XXXXXX";
    // Never the current folder, nor the root, in place of a folder not named.
    if (dir.empty()) {
        folder.error = ENOENT;
        return folder;
    }
    std::string path = folder.pattern;
    if (!::mkdtemp(path.data())) {
        folder.error = errno;
        return folder;
    }
    // The mark goes in at once: a folder without one is never removed by
    // another process, only by this one.
    const std::string mark = makerMark();
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    bool made = fd >= 0 && ::fstat(fd, &st) == 0;
    if (made && !mark.empty()) {
        const int m = ::openat(fd, MarkFileName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        made = m >= 0 && ::write(m, mark.data(), mark.size()) == static_cast<ssize_t>(mark.size());
        const int err = errno;
        if (m >= 0 && ::close(m) != 0)
            made = false;
        errno = err;
    }
    if (!made) {
        folder.error = errno != 0 ? errno : EIO;
        if (fd >= 0) {
            removeContents(fd, 0);
            ::close(fd);
        }
        ::rmdir(path.c_str());
        return folder;
    }
    ::close(fd);
    folder.path = path;
    folder.device = st.st_dev;
    folder.inode = st.st_ino;
    return folder;
}

void removeOwnFolder(const OwnFolder &folder)
{
    if (folder.path.empty())
        return;
    const int parent = ::open(folderOf(folder.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return;
    const std::string name = nameOf(folder.path);
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_dev == folder.device && st.st_ino == folder.inode)
        removeFolderAt(parent, name, fd, st);
    if (fd >= 0)
        ::close(fd);
    ::close(parent);
}

bool markOwnFile(int fd)
{
    const std::string mark = makerMark();
    return !mark.empty() && ::fsetxattr(fd, MarkAttribute, mark.data(), mark.size(), 0) == 0;
}

void unmarkOwnFile(int fd)
{
    ::fremovexattr(fd, MarkAttribute);
}

void removeLeftovers(const std::string &dir, const std::string &start, LeftoverKind kind)
{
    if (!ownIdentity().known())
        return;
    const int parent = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return;
    const int listed = ::fcntl(parent, F_DUPFD_CLOEXEC, 0);
    DIR *d = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!d) {
        if (listed >= 0)
            ::close(listed);
        ::close(parent);
        return;
    }
    std::vector<std::pair<std::string, long>> found;
    while (const dirent *e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (const long pid = leftoverPid(name, start); pid > 0 && pid != ::getpid())
            found.emplace_back(name, pid);
    }
    ::closedir(d);
    for (const auto &[name, pid] : found) {
        // Only a regular file is opened (a device is not, whatever opening
        // it would do); what is opened is checked again below.
        struct stat first {};
        if (kind == LeftoverKind::File &&
            (::fstatat(parent, name.c_str(), &first, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(first.st_mode)))
            continue;
        const int flags = kind == LeftoverKind::Folder ? O_RDONLY | O_DIRECTORY : O_RDONLY | O_NONBLOCK;
        const int fd = ::openat(parent, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        const bool kindOk =
            ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() &&
            (kind == LeftoverKind::Folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode) && st.st_nlink == 1);
        if (kindOk && makerGone(kind == LeftoverKind::Folder ? folderMark(fd) : fileMark(fd), pid)) {
            if (kind == LeftoverKind::Folder) {
                removeFolderAt(parent, name, fd, st);
            } else {
                struct stat now {};
                if (::fstatat(parent, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
                    now.st_ino == st.st_ino)
                    ::unlinkat(parent, name.c_str(), 0);
            }
        }
        ::close(fd);
    }
    ::close(parent);
}

}  // namespace dotrun
