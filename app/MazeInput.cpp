#include "MazeInput.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

#include "GameState.h"
#include "GameTexts.h"
#include "LevelFile.h"
#include "Texts.h"

namespace dotrun {

MazeInput readMazeInput(int fd, int stopFd, long long maxBytes, char separator)
{
    MazeInput in;
    const auto noMaze = [&] {
        in.status = MazeInput::NoMaze;
        in.bytes.clear();
        in.message = texts::mazeNotOnInput(maxBytes);
        return in;
    };
    // A pipe gives its bytes in pieces, as the writer sends them: read on up
    // to the end (or one byte past the largest maze, for endless input such
    // as /dev/zero or yes).
    char buffer[65536];
    for (;;) {
        struct pollfd watched[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int n = ::poll(watched, stopFd >= 0 ? 2 : 1, -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (stopFd >= 0 && n > 0 && (watched[1].revents & POLLIN)) {
            in.status = MazeInput::Signal;
            in.bytes.clear();
            return in;
        }
        if (n < 0)
            return noMaze();
        const auto want = static_cast<std::size_t>(std::min<long long>(
            static_cast<long long>(sizeof buffer), maxBytes + 1 - static_cast<long long>(in.bytes.size())));
        const ssize_t got = ::read(fd, buffer, want);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got < 0)
            return noMaze();
        if (got == 0)
            break;
        in.bytes.append(buffer, static_cast<std::size_t>(got));
        if (static_cast<long long>(in.bytes.size()) > maxBytes)
            return noMaze();
    }
    if (in.bytes.empty())
        return noMaze();
    // As the game would read it: a fault now, before the name is asked for,
    // in the game's own words.
    Board board;
    const LevelResult read = readLevelBytes(in.bytes, board, separator);
    if (!read.ok()) {
        in.status = MazeInput::NotALevel;
        const std::string words = texts::levelFaultMessage(read, std::string());
        in.message = texts::mazeInputNotALevel(words.substr(texts::levelFile(std::string()).size()));
        in.bytes.clear();
    }
    return in;
}

}  // namespace dotrun
