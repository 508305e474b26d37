// Fuzz target: the bytes as score.dat, through the reader and the rating
// table's sort. See ScoreCheck.h for what is checked.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ScoreCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string problem =
        dotrun::hardening::checkScoreBytes(std::string(reinterpret_cast<const char *>(data), size));
    if (!problem.empty()) {
        std::fprintf(stderr, "score check failed: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
