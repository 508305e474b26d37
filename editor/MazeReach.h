// Where the runner and the ghosts can go in a maze, worked out with the
// game's own step rules (BoardRules.h). Plain C++.
//
// The board the runner meets is worked out for each kind of level: the house
// rules of the ghosts that move there are played through first (a waiting
// ghost that goes to the centre leaves floor behind, the first ghost carries
// the centre's code out), and a ghost that can never leave the house stays
// where it is, a cell the runner must not step into.
//
// The runner is searched over the states the game can leave it in between
// two ticks: its cell, its direction, and whether it has stood in (21, 6),
// the cell the left end's wrap puts it in whatever code it holds, which its
// leaving then clears. From each state every wanted direction is tried
// through movePlayer, the tick's own move, so the tunnel's forced wraps, the
// waiting column 21 and the one-way passages come out as the game makes
// them. The runner's own moves are "every choice" of the ghosts: the ghosts
// stay out of its way. Where a ghost can stand, its code may also block the
// runner for a tick (the runner then waits beyond the tunnel's end, or turns
// away from a wrap); those states count as reachable ("some choice" of the
// ghosts), but a way out of a state is only one the runner can take by its
// own moves.
//
// The ghosts are searched over cells, from the house's exit, with every step
// their rules allow somewhere: a vertical try either way (the runner's row
// can be anywhere), a patrol either way (its heading flips at walls). That is
// "some choice": a cell they can reach under some course of the game.
#pragma once

#include <utility>
#include <vector>

#include "MazeModel.h"

namespace dotrun::editor {

using Cell = std::pair<int, int>;

// A part of the maze the runner can enter and never leave again for the
// rest of it.
struct Trap {
    Cell at;                  // where it is caught: the first cell of the part it cannot leave
    int size = 0;             // the cells of that part
    std::vector<Cell> cells;  // those cells first, then the cells of the way in that lead only there
    // The runner gets in only when a ghost stands in its way (it waits
    // beyond the tunnel's end, or turns away from a wrap), never by its own
    // moves alone.
    bool needsGhost = false;
};

// The runner's board and reach at one kind of level. The levels differ in the
// ghosts that move (ghost 0 at levels 1, 4, 5, 8, 9, ...; ghosts 0 and 1 at
// 2, 6, 10, ...; all three at 3, 7, 11, ...), and so in what the house rules
// write into the house cells at the level's first ticks.
struct LevelReach {
    int level = 1;  // the first level of its kind: 1, 2 or 3
    // The cells the runner can stand on by its own moves, from (10, 8), in
    // the order a breadth-first search meets them.
    std::vector<Cell> runner;
    // The dots (code 1) on those cells that are still there when the runner
    // comes: the ones it can eat in one life. The dot at the start cell is
    // not among them: the first tick clears it.
    std::vector<Cell> eatable;
    // The dots of the maze it can never eat at this level.
    std::vector<Cell> missed;
    // Dots of the maze the house rules erase or carry off before the runner
    // can come: a waiting ghost leaving its cell writes floor there, the
    // first ghost takes the centre's code with it.
    std::vector<Cell> erased;
    // Cells where a ghost that moves at this level stays for good (it
    // cannot leave the house): the runner that steps there is caught.
    std::vector<Cell> parked;
    // States the runner can get into (also with a ghost in its way) from
    // which its own moves no longer reach all of `runner`; one entry for each
    // place it ends up caught.
    std::vector<Trap> traps;
};

struct MazeReach {
    // Level 1's reach (levels[0]'s), which most checks are about.
    std::vector<Cell> runner;
    std::vector<Cell> eatable;
    std::vector<Cell> missed;
    std::vector<Trap> traps;
    // The three kinds of level, levels 1, 2 and 3 first.
    std::vector<LevelReach> levels;
    // Whether ghost 0 can leave the house centre for the exit cell at all.
    bool ghostsLeave = false;
    // Whether a ghost that has left for the exit cell can step on from it.
    bool exitLeadsOn = false;
    // The cells the ghosts can reach once out, the exit cell first.
    std::vector<Cell> ghosts;
    // Whether a ghost can ever step onto a cell the runner stands on.
    bool ghostsMeetRunner = false;
    // The cells by which a ghost out of the house can step back into it
    // (the house cell last); empty when it cannot.
    std::vector<Cell> houseLoop;
};

MazeReach analyseReach(const Maze &maze);

}  // namespace dotrun::editor
