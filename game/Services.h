// What the rules need from outside: the generator, a modal message, where the
// level file is, and where a finished game's record goes. Time comes in
// through the timers (Timers.h) and the events the platform delivers.
#pragma once

#include <cstdint>
#include <string>

namespace dotrun {

class Services {
public:
    virtual ~Services() = default;

    // The pseudo-random generator: a value in [0, 1), and reseeding from the clock.
    virtual float nextRandom() = 0;
    virtual void reseedRandom() = 0;

    // A modal message box titled "Dotrun", OK only, no icon (UTF-8 text).
    // Returns when the user has closed it; timer events go on meanwhile.
    virtual void showMessage(const std::string &text) = 0;

    // The path of the level file map.dat.
    virtual std::string levelPath() const = 0;
    // The level file's bytes when the outside holds them itself (the maze a
    // recording carries), else null: the game reads the file at levelPath().
    virtual const std::string *levelBytes() const { return nullptr; }
    // The system's decimal separator; the level file accepts it beside ".".
    virtual char decimalSeparator() const { return '.'; }

    // Appends the record (name, score) to the score file; reports a failure
    // to the user itself.
    virtual void appendScore(const std::string &name, std::int16_t score) = 0;
};

}  // namespace dotrun
