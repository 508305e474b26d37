// Test helper for several running games on one score file.
//
//     score_appender DIR COUNT TAG [CLEAR_EVERY]
// appends COUNT records to score.dat in DIR, named TAG and the record's
// number (plus a few "x" so the records differ in length), and prints
// "saved TAG N" for every record the append reports saved. With
// CLEAR_EVERY > 0 it also empties the file before every CLEAR_EVERY-th record.
//
//     score_appender DIR clear
// empties the file once and prints "cleared" when that succeeded.
//
//     score_appender DIR hold MS shared|exclusive
// holds the lock on score.dat for MS milliseconds, as another game's read
// or save would; prints "held" once it has the lock.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#include "ScoreFile.h"

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DIR COUNT TAG [CLEAR_EVERY] | DIR clear | DIR hold MS shared|exclusive\n",
                     argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    if (std::strcmp(argv[2], "clear") == 0) {
        if (dotrun::clearScores(dir).ok)
            std::printf("cleared\n");
        std::fflush(stdout);
        return 0;
    }
    if (std::strcmp(argv[2], "hold") == 0 && argc >= 5) {
        const int fd = ::open(dotrun::scoreFilePath(dir).c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0 || ::flock(fd, std::strcmp(argv[4], "exclusive") == 0 ? LOCK_EX : LOCK_SH) != 0)
            return 1;
        std::printf("held\n");
        std::fflush(stdout);
        ::usleep(static_cast<useconds_t>(std::atoi(argv[3])) * 1000);
        ::close(fd);
        return 0;
    }
    if (argc < 4)
        return 2;
    const int count = std::atoi(argv[2]);
    const std::string tag = argv[3];
    const int clearEvery = argc > 4 ? std::atoi(argv[4]) : 0;
    for (int k = 0; k < count; ++k) {
        if (clearEvery > 0 && k % clearEvery == 0)
            dotrun::clearScores(dir);
        const std::string name = tag + std::to_string(k) + std::string(static_cast<std::size_t>(k % 7), 'x');
        if (dotrun::appendScore(dir, name, static_cast<std::int16_t>(k)).ok) {
            std::printf("saved %s %d\n", tag.c_str(), k);
            std::fflush(stdout);
        }
    }
    return 0;
}
