// A path's folder and last name, as the file system splits them.
#pragma once

#include <string>

namespace dotrun {

// The folder that holds path: "." for a bare name, "/" at the root.
inline std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The path's last name.
inline std::string nameOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace dotrun
