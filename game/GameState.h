// The one record of the game: the board, the player, the ghosts and the counters.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "BoardRules.h"
#include "Message.h"
#include "Timers.h"

namespace dotrun {

constexpr int CellPixels = 20;

constexpr int GhostCount = 3;
constexpr int DotsPerLevel = 212;

// animFrame before the first draw of the run, and the frame that draw shows.
constexpr i16 AnimUnset = -1;
constexpr i16 FirstFrame = 1;

// A board access outside columns 0..21 or rows 0..17. The access never
// reaches memory; the caller learns of it through this exception.
class BoardFault : public std::out_of_range {
public:
    BoardFault(int column, int row);
    int column() const { return column_; }
    int row() const { return row_; }

private:
    int column_;
    int row_;
};

// 22 x 18 cell codes stored row after row: cell (column, row) is element
// row * 22 + column. Every access is checked.
class Board {
public:
    static constexpr bool inside(int column, int row)
    {
        return column >= 0 && column < BoardCols && row >= 0 && row < BoardRows;
    }

    i16 &operator()(int column, int row)
    {
        check(column, row);
        return cells_[static_cast<std::size_t>(row * BoardCols + column)];
    }
    i16 operator()(int column, int row) const
    {
        check(column, row);
        return cells_[static_cast<std::size_t>(row * BoardCols + column)];
    }

    const std::array<i16, BoardCols * BoardRows> &cells() const { return cells_; }
    void fill(i16 code) { cells_.fill(code); }
    bool operator==(const Board &) const = default;

private:
    static void check(int column, int row)
    {
        if (!inside(column, row))
            throw BoardFault(column, row);
    }

    std::array<i16, BoardCols * BoardRows> cells_{};
};

// Whether the game runs. Paused: Command1 offers "Start"; Running and Over
// (after the last life, until New game) it offers "Stop".
enum class RunState { Paused, Running, Over };

// The numbers the three value labels show, as the last draw or New game set them.
struct Labels {
    i16 level = 0;
    i16 score = 0;
    i16 lives = 0;
    bool operator==(const Labels &) const = default;
};

struct GameState {
    Board board;
    i16 playerX = 0;
    i16 playerY = 0;
    i16 playerDir = 0;
    i16 wantedDir = 0;
    i16 score = 0;
    i16 level = 0;
    i16 lives = 0;
    std::string playerName;  // UTF-8, exactly as typed
    i16 dotsEaten = 0;
    i16 pelletX = 0;
    i16 pelletY = 0;
    i16 powerMode = 0;
    std::array<i16, GhostCount> ghostX{};
    std::array<i16, GhostCount> ghostY{};
    std::array<i16, GhostCount> ghostUnder{};
    std::array<i16, GhostCount> ghostSide{};
    i16 lastGhost = 0;
    i16 animFrame = AnimUnset;

    // Beside the record: the run state, the labels, the draws so far, the
    // timers, whether the last board reset failed on the level file, and
    // the message the rules stopped for while it is open.
    RunState run = RunState::Paused;
    Labels labels;
    long draws = 0;
    Timers timers;
    bool levelBroken = false;
    std::optional<PendingMessage> pending;

    bool operator==(const GameState &) const = default;
};

}  // namespace dotrun
