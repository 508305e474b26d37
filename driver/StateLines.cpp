/*
 * Turns a game state into text lines, which the driver prints for a dump and compares with the
 * recorded ones for a state input. That comparison is exact and by index, so a changed word, space
 * or line order makes existing recordings stop with a difference. The state is only read.
 */
#include "StateLines.h"

#include "GameTexts.h"

namespace dotrun::driver {

namespace {

// Bool and small integer types promote to int here, so a char prints as its number.
template <typename T>
std::string n(T value)
{
    return std::to_string(value);
}

}  // namespace

std::vector<std::string> stateLines(const GameState &s, long long time)
{
    std::vector<std::string> lines;
    lines.reserve(13 + BoardRows);
    lines.push_back("time " + n(time));
    lines.push_back("state level=" + n(s.level) + " score=" + n(s.score) + " lives=" + n(s.lives) +
                    " playerX=" + n(s.playerX) + " playerY=" + n(s.playerY) + " playerDir=" + n(s.playerDir) +
                    " wantedDir=" + n(s.wantedDir) + " dotsEaten=" + n(s.dotsEaten) + " pelletX=" + n(s.pelletX) +
                    " pelletY=" + n(s.pelletY) + " powerMode=" + n(s.powerMode) + " lastGhost=" + n(s.lastGhost) +
                    " animFrame=" + (s.animFrame == AnimUnset ? std::string("unset") : n(s.animFrame)));
    for (int i = 0; i < GhostCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        lines.push_back("ghost " + n(i) + " x=" + n(s.ghostX[k]) + " y=" + n(s.ghostY[k]) +
                        " under=" + n(s.ghostUnder[k]) + " side=" + n(s.ghostSide[k]));
    }
    // A disabled timer still gets its line, which keeps the index of every later line fixed.
    for (int t = 1; t <= 3; ++t) {
        const auto id = static_cast<TimerId>(t);
        lines.push_back("timer " + n(t) + " enabled=" + (s.timers.enabled(id) ? "1" : "0") +
                        " interval=" + n(s.timers.interval(id)));
    }
    lines.push_back("labels level=" + n(s.labels.level) + " score=" + n(s.labels.score) +
                    " lives=" + n(s.labels.lives));
    lines.push_back(std::string("caption ") + texts::startCaption(s.run));
    lines.push_back("draws " + n(s.draws));
    lines.push_back("board");
    // One line per row, with no space at the end: cells 1, 0, 2 give "1 0 2".
    for (int row = 0; row < BoardRows; ++row) {
        std::string codes;
        for (int column = 0; column < BoardCols; ++column) {
            if (column > 0)
                codes += ' ';
            codes += n(s.board(column, row));
        }
        lines.push_back(std::move(codes));
    }
    return lines;
}

}  // namespace dotrun::driver
