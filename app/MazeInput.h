// dotrun --maze -: the maze on standard input (the editor's Play sends it
// so), read to its end, bounded as a recording's maze is, and checked as the
// game reads a level file before any game starts.
#pragma once

#include <string>

namespace dotrun {

struct MazeInput {
    enum Status {
        Read,       // bytes hold the whole input, a level the game reads
        NoMaze,     // nothing, or more than the largest maze: the message says so
        NotALevel,  // the game's reading fails: message gives its words
        Signal,     // a signal came while waiting for the input
    };
    Status status = Read;
    std::string bytes;
    std::string message;  // for NoMaze and NotALevel
};

// Reads fd to its end, at most maxBytes (one more byte refuses it), while
// watching stopFd (readable: a signal came; -1: none). separator is the
// decimal separator the game reads the level with.
MazeInput readMazeInput(int fd, int stopFd, long long maxBytes, char separator);

}  // namespace dotrun
