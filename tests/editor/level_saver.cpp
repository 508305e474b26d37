// Test helper: saves the bytes of the file NEW to PATH as the editor does.
//
//     level_saver PATH NEW
// prints "saved" when the save succeeded. The test kills it at a chosen
// system call to see what a save killed half-way leaves.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "LevelSave.h"

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    std::ifstream in(argv[2], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const dotrun::editor::LevelSave r = dotrun::editor::saveLevelFile(argv[1], text);
    if (r.ok)
        std::printf("saved\n");
    return r.ok ? 0 : 1;
}
