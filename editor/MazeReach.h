// Where the runner and the ghosts can go in a maze, worked out with the
// game's own step rules (BoardRules.h). Plain C++.
//
// The runner is searched over the states the game can leave it in between
// two ticks: its cell and its direction. From each state every wanted
// direction is tried through movePlayer, the tick's own move, so the tunnel's
// forced wraps, the waiting column 21 and the one-way passages come out as the
// game makes them. The runner's own moves are "every choice" of the ghosts:
// the ghosts stay out of its way. Where a ghost can stand, its code may also
// block the runner for a tick (the runner then waits beyond the tunnel's end,
// or turns away from a wrap); those states count as reachable ("some choice"
// of the ghosts), but a way out of a state is only one the runner can take by
// its own moves.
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
};

struct MazeReach {
    // The cells the runner can stand on at level 1 by its own moves, from
    // (10, 8), in the order a breadth-first search meets them.
    std::vector<Cell> runner;
    // The dots (code 1) on those cells: the ones the runner can eat in one
    // life. The dot at the start cell is not among them: the first tick
    // clears it.
    std::vector<Cell> eatable;
    // The dots of the maze it can never reach.
    std::vector<Cell> missed;
    // States the runner can get into (also with a ghost in its way) from
    // which its own moves no longer reach all of `runner`; one entry for each
    // place it ends up caught.
    std::vector<Trap> traps;
    // Whether ghost 0 can leave the house centre for the exit cell at all.
    bool ghostsLeave = false;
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
