// What the editor checks in a maze, as the rules will play it: the dots the
// runner can reach against the dots a level needs, the way out of the ghost
// house, the tunnel, the start cell, the cells the file leaves unset. Plain
// C++; each finding is a Russian sentence and the cells it is about.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "MazeModel.h"

namespace dotrun::editor {

enum class Severity {
    Fault,    // at some level the game cannot be completed: too few dots, a trap, a dot lost on the way
    Warning,  // it plays to its end, but something is lost or looks wrong (ghosts that stay in)
    Note,     // worth knowing
    Fine,     // a check that passed
};

// What a check found.
enum class Topic {
    Dots,           // the dots the runner can reach against the 212 a level needs, at every level
    UnreachedDots,  // dots the runner can never reach
    Trap,           // places the runner can enter and never leave for the rest of the maze, at every level
    HouseExit,      // whether the ghosts can leave the house
    GhostReach,     // whether the ghosts, once out, can ever come to the runner
    HouseLoop,      // whether the way out of the house leads back into it
    GhostCodes,     // the codes the ghosts' start cells show, and carry out
    HousePicture,   // where the house picture stands
    Tunnel,         // the two ends of the tunnel on row 6
    StartCell,      // what the runner's start cell holds
    UnsetCells,     // field cells the file does not give
    NoSprite,       // codes without a picture of their own
    Uncovered,      // cells meant to lie under a house picture that is not there
    Strays,         // runner and ghost codes away from their start cells
};

struct Finding {
    Severity severity = Severity::Note;
    Topic topic = Topic::Dots;
    std::string text;  // UTF-8
    // The cells it is about, the first one to be shown first.
    std::vector<std::pair<int, int>> cells;
};

// The cells the runner can stand on at level 1 by its own moves, from
// (10, 8), as the game's step rules take it (MazeReach.h).
std::vector<std::pair<int, int>> runnerReach(const Maze &maze);

// Dots (code 1) the runner can eat in one life: the ones on cells it reaches,
// not the one at the start cell, which its first step clears.
int reachableDots(const Maze &maze);

// Every check, faults first, then warnings, notes and passed checks.
std::vector<Finding> checkMaze(const Maze &maze);

// Whether the level can be played as a level should: no fault among the findings.
bool playable(const std::vector<Finding> &found);

// The findings as text, one a line: the weight, then the sentence.
std::string report(const std::vector<Finding> &found);

}  // namespace dotrun::editor
