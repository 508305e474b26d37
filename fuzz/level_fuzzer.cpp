// Fuzz target: the bytes as map.dat, through the level reader, New game and
// a few hundred events of play. See LevelCheck.h for what is checked.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "LevelCheck.h"

namespace {

// One program directory for the whole run, removed at exit.
struct TempDir {
    std::string path;
    TempDir()
    {
        const char *base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/dotrun-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        path = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static TempDir dir;
    const std::string problem =
        dotrun::hardening::checkLevelBytes(std::string_view(reinterpret_cast<const char *>(data), size), dir.path);
    if (!problem.empty()) {
        std::fprintf(stderr, "level check failed: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
