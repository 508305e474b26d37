// The narrow seam between the rules and the platform. The game window
// implements it with Qt; tests implement it with a fake that has a virtual
// clock, a message log and a scripted generator.
#pragma once

#include <cstdint>
#include <string>

namespace dotrun {

enum class TimerId { Timer1 = 1, Timer2 = 2, Timer3 = 3 };

class Host {
public:
    virtual ~Host() = default;

    // Timers: an interval in whole milliseconds and an enabled flag.
    // Enabling a disabled timer starts a full interval; enabling an enabled
    // one changes nothing and its count goes on; disabling stops it without
    // firing. Setting the interval of an enabled timer starts its count anew.
    virtual void enableTimer(TimerId id) = 0;
    virtual void disableTimer(TimerId id) = 0;
    virtual bool timerEnabled(TimerId id) const = 0;
    virtual void setTimerInterval(TimerId id, int ms) = 0;
    virtual int timerInterval(TimerId id) const = 0;

    // A modal message box titled "Dotrun", OK only, no icon. Returns when the
    // user has closed it. The text is UTF-8.
    virtual void showMessage(const std::string &text) = 0;

    // The pseudo-random generator: a value in [0, 1), and reseeding from the clock.
    virtual float nextRandom() = 0;
    virtual void reseedRandom() = 0;

    // The renderer: paints the board, advances animFrame, sets the three value labels.
    virtual void draw() = 0;

    // Appends the record (name, score) to the score file. Reports a failure to
    // the user itself.
    virtual void appendScore(const std::string &name, std::int16_t score) = 0;

    // The directory that holds map.dat and score.dat (the executable's directory).
    virtual std::string programDirectory() const = 0;

    // The game window's side of the commands.
    virtual std::string startCaption() const = 0;  // caption of Command1: the run state
    virtual void setStartCaption(const std::string &caption) = 0;
    virtual void setLabels(const std::string &level, const std::string &score, const std::string &lives) = 0;
    virtual void focusBoard() = 0;
    virtual void showRating() = 0;
    virtual void exitProgram() = 0;
};

}  // namespace dotrun
