// The reason for a system error on a path: what the file system says about
// the path's folders, in the player's words.
#include <sys/stat.h>

#include "Texts.h"

namespace dotrun::texts {

std::string pathReason(const std::string &path, int err)
{
    const auto parentOf = [](const std::string &p) -> std::string {
        std::string::size_type end = p.size();
        while (end > 1 && p[end - 1] == '/')
            --end;
        const std::string::size_type slash = p.rfind('/', end - 1);
        if (slash == std::string::npos)
            return ".";
        return slash == 0 ? "/" : p.substr(0, slash);
    };
    const auto isDirectory = [](const std::string &p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    };
    const auto exists = [](const std::string &p) {
        struct stat st {};
        return ::lstat(p.c_str(), &st) == 0;
    };
    switch (err) {
    case ENOENT: {
        std::string dir = parentOf(path);
        if (isDirectory(dir))
            return ErrNoFile;
        // Up to the first folder that is there; the one below it is missing.
        std::string missing = dir;
        for (std::string up = parentOf(missing); up != missing && !exists(up); up = parentOf(up))
            missing = up;
        return errDirectoryMissing(missing);
    }
    case EACCES:
    case EPERM:
        if (!exists(path))
            return errNoAccessToDirectory(parentOf(path));
        return ErrNoAccess;
    default: return systemReason(err);
    }
}

}  // namespace dotrun::texts
