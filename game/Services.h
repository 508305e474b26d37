// What the rules need from outside: their random values (Randomness,
// Random.h) and where the level file is. Time comes in through the timers
// (Timers.h) and the events the platform delivers; messages go out through
// the state (Game.h).
#pragma once

#include <string>

#include "Random.h"

namespace dotrun {

class Services : public Randomness {
public:
    // The path of the level file map.dat.
    virtual std::string levelPath() const = 0;
    // The level file's bytes when the outside holds them itself (the maze a
    // recording carries), else null: the game reads the file at levelPath().
    virtual const std::string *levelBytes() const { return nullptr; }
    // The system's decimal separator; the level file accepts it beside ".".
    virtual char decimalSeparator() const { return '.'; }
};

}  // namespace dotrun
