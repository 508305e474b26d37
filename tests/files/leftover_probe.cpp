// Test helper, run as another user by the leftovers test.
//
//     leftover_probe clean DIR
// removes what gone processes left in DIR ("dotrun-PID-XXXXXX" folders) and
// prints "cleaned".
//
//     leftover_probe make DIR
// makes a folder of its own in DIR, prints its path, and keeps it (alive)
// until its standard input closes; then removes it.
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "Leftovers.h"

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const std::string dir = argv[2];
    if (std::strcmp(argv[1], "clean") == 0) {
        dotrun::removeLeftovers(dir, "dotrun-", dotrun::LeftoverKind::Folder);
        std::printf("cleaned\n");
        return 0;
    }
    if (std::strcmp(argv[1], "make") == 0) {
        const dotrun::OwnFolder folder = dotrun::makeOwnFolder(dir, "dotrun-");
        if (folder.path.empty())
            return 1;
        std::printf("%s\n", folder.path.c_str());
        std::fflush(stdout);
        char c;
        while (::read(0, &c, 1) > 0) {
        }
        dotrun::removeOwnFolder(folder);
        return 0;
    }
    return 2;
}
