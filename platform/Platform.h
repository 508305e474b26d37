// What the game window needs from the system beyond its own widgets, one
// interface a concern: the services of the rules (the generator,
// game/Random.h, and the level file, game/Services.h), the clock that drives
// the game's timers (GameClock.h, an object of its own), the message boxes
// and the name prompt (MessageBoxes.h), the score store (ScoreStore.h) and
// ending the program (ProgramExit.h). QtPlatform (ui/) is the real one,
// VirtualPlatform (session/) runs on virtual or recorded time for the
// player of scripts and recordings and the widget tests.
#pragma once

#include <cstdint>
#include <string>

#include <QString>

#include "GameClock.h"
#include "MessageBoxes.h"
#include "ProgramExit.h"
#include "ScoreStore.h"
#include "Services.h"
#include "Timers.h"

namespace dotrun {

// The level file's name in the directory that holds it.
inline constexpr const char *LevelFileName = "map.dat";

// The system's decimal separator, which the level file accepts beside ".";
// "." when it is not one plain character.
char systemDecimalSeparator();

// Hears, as they happen, the platform's side of a game that a recording needs
// besides the keys and clicks: the generator's values, the timer events, the
// message boxes and the answer to the name prompt. Each call comes before the
// event acts, except messageClosed, which comes once the box has closed.
class PlatformObserver {
public:
    virtual ~PlatformObserver() = default;
    virtual void nameGiven(const QString &name) = 0;
    virtual void randomDrawn(float value) = 0;
    virtual void timerFired(TimerId id) = 0;
    virtual void messageOpened(const QString &text) = 0;
    virtual void messageClosed() = 0;
    virtual void scoreAppended(const std::string &name, std::int16_t score) = 0;  // a game over
};

class Platform : public Services, public MessageBoxes, public ScoreStore, public ProgramExit {
public:
    // The clock that drives the game's timers.
    virtual GameClock &clock() = 0;

    // The one observer, or none.
    void setObserver(PlatformObserver *observer) { observer_ = observer; }
    PlatformObserver *observer() const { return observer_; }

private:
    PlatformObserver *observer_ = nullptr;
};

}  // namespace dotrun
