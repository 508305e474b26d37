// Small mazes that each show one rule of play the maze checks must see: a
// few cells written over the shipped maze, and the finding expected. One
// table for the checks themselves, the editor's panel and --check-maze.
#pragma once

#include <string>
#include <vector>

#include "MazeChecks.h"

namespace dotrun::test {

struct CellCode {
    int x, y, code;
};

struct RuleMaze {
    const char *name;
    std::vector<CellCode> cells;  // written over the shipped maze
    editor::Topic topic;
    bool present;               // whether a finding on the topic is expected at all
    editor::Severity severity;  // its weight
    int shownX, shownY;         // the cell it shows first (-1: not checked)
    int dots;                   // the dots the runner can eat in one life
    bool playable;              // no red finding
};

inline const std::vector<RuleMaze> &ruleMazes()
{
    using editor::Severity;
    using editor::Topic;
    static const std::vector<RuleMaze> table{
        // Out of the left end the runner comes in at (20, 6) heading left;
        // with (19, 6) a wall it can neither go on nor turn right (the edge).
        {"trap at the right end", {{19, 6, 16}, {9, 4, 1}}, Topic::Trap, true, Severity::Fault, 20, 6, 212, false},
        // The mirror: out of the right end it lands on (0, 6) heading right.
        {"trap at the left end", {{1, 6, 16}, {11, 4, 1}}, Topic::Trap, true, Severity::Fault, 0, 6, 212, false},
        // The right end closed and column 21 too: it waits beyond the edge at
        // (21, 6), and walks between it and the dot at (21, 5) for ever.
        {"trap beyond the edge", {{20, 6, 15}, {21, 5, 1}}, Topic::Trap, true, Severity::Fault, 21, 5, 213, false},
        // Column 21 open from the tunnel to row 4, where the field is open:
        // the runner walks on.
        {"column 21 leads on",
         {{20, 6, 15}, {21, 5, 0}, {21, 4, 0}, {20, 4, 0}},
         Topic::Trap,
         false,
         Severity::Fault,
         -1,
         -1,
         212,
         true},
        // Entering (0, 6) heading left always wraps at the next tick, and
        // (20, 6) is never entered heading right here (it is reached from
        // below): the dot at (0, 5) above the left end is out of reach.
        {"the forced wrap's count",
         {{19, 6, 16}, {20, 7, 0}, {20, 8, 0}, {0, 5, 1}, {0, 4, 14}, {1, 5, 16}, {9, 4, 1}},
         Topic::Dots,
         true,
         Severity::Fault,
         0,
         5,
         211,
         false},
        // The exit walled off from the rest: the ghosts come out and patrol
        // three cells the runner never enters.
        {"ghosts cannot reach the runner",
         {{8, 4, 16}, {12, 4, 16}, {0, 6, 1}, {20, 6, 1}},
         Topic::GhostReach,
         true,
         Severity::Warning,
         10,
         4,
         212,
         true},
        // (10, 5) open: from the exit a ghost can step back down into the
        // house centre, and the house rules take it out again.
        {"the exit loops back", {{10, 5, 0}}, Topic::HouseLoop, true, Severity::Warning, 10, 5, 212, true},
        // A dot in the left waiting cell, open to the runner from below
        // through the centre: eaten at level 1, but from level 2 on ghost 1
        // leaves the cell for the centre at the first tick and writes floor
        // there, and 211 dots remain.
        {"a waiting cell's dot at level 2",
         {{9, 6, 1}, {10, 7, 0}, {1, 16, 0}},
         Topic::Dots,
         true,
         Severity::Fault,
         9,
         6,
         212,
         false},
        // The runner waits in (21, 6), a wall, beyond the closed right end;
        // its leaving clears the cell, so from the dead end (21, 7) below it
        // comes back up and goes on by (21, 4) and (20, 4).
        {"column 21 cleared by the runner",
         {{20, 6, 16}, {21, 6, 16}, {21, 7, 0}, {21, 5, 0}, {21, 4, 0}, {20, 4, 0}},
         Topic::Trap,
         false,
         Severity::Fault,
         -1,
         -1,
         212,
         true},
        // An empty centre: ghost 0 carries floor out as its look, the runner
        // can walk into it and the dot it covers is lost under the runner.
        {"the centre's floor ghost", {{10, 6, 0}}, Topic::GhostCodes, true, Severity::Fault, 10, 6, 212, false},
        // The exit walled: no ghost ever leaves, and every level still ends.
        {"ghosts never leave", {{10, 4, 16}}, Topic::HouseExit, true, Severity::Warning, 10, 4, 212, true},
    };
    return table;
}

// The table's maze: its cells over the shipped maze.
inline editor::Maze ruleMaze(editor::Maze shipped, const RuleMaze &r)
{
    for (const CellCode &c : r.cells)
        shipped.set(c.x, c.y, static_cast<i16>(c.code));
    return shipped;
}

}  // namespace dotrun::test
