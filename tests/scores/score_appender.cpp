// Test helper: appends COUNT records to score.dat in DIR, named TAG and the
// record's number (plus a few "x" so the records differ in length), and
// prints "saved TAG N" for every record the append reports saved. With
// CLEAR_EVERY > 0 it also empties the file before every CLEAR_EVERY-th record.
//
//     score_appender DIR COUNT TAG [CLEAR_EVERY]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ScoreFile.h"

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s DIR COUNT TAG [CLEAR_EVERY]\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const int count = std::atoi(argv[2]);
    const std::string tag = argv[3];
    const int clearEvery = argc > 4 ? std::atoi(argv[4]) : 0;
    for (int k = 0; k < count; ++k) {
        if (clearEvery > 0 && k % clearEvery == 0)
            dotrun::clearScores(dir);
        const std::string name = tag + std::to_string(k) + std::string(static_cast<std::size_t>(k % 7), 'x');
        if (dotrun::appendScore(dir, name, static_cast<std::int16_t>(k)).ok)
            std::printf("saved %s %d\n", tag.c_str(), k);
    }
    return 0;
}
