#include "Leftovers.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dotrun {

namespace {

// The process id in name after start, when the rest is "PID-XXXXXX"; else 0.
long leftoverPid(const std::string &name, const std::string &start)
{
    if (name.size() <= start.size() || name.compare(0, start.size(), start) != 0 ||
        !std::isdigit(static_cast<unsigned char>(name[start.size()])))
        return 0;
    char *end = nullptr;
    const long pid = std::strtol(name.c_str() + start.size(), &end, 10);
    return *end == '-' && std::strlen(end) == 7 ? pid : 0;
}

}  // namespace

void removeLeftovers(const std::string &dir, const std::string &start, LeftoverKind kind)
{
    DIR *d = ::opendir(dir.c_str());
    if (!d)
        return;
    while (const dirent *e = ::readdir(d)) {
        const std::string name = e->d_name;
        const long pid = leftoverPid(name, start);
        if (pid <= 0 || pid == ::getpid())
            continue;
        const std::string path = dir + "/" + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || st.st_uid != ::getuid())
            continue;
        if (kind == LeftoverKind::Folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        if (kind == LeftoverKind::Folder) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        } else {
            ::unlink(path.c_str());
        }
    }
    ::closedir(d);
}

}  // namespace dotrun
