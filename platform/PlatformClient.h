// What the platform tells the game window it serves, whichever part of it
// speaks: the clock (timer events, frames), the message boxes and the name
// prompt (a box closed, a name given) and the score store (a save over).
// The window attaches itself as the clock's client; the other parts tell
// the client the clock has.
#pragma once

#include <QString>

#include "Timers.h"

namespace dotrun {

class PlatformClient {
public:
    virtual ~PlatformClient() = default;
    // A timer event.
    virtual void timerFired(TimerId id) = 0;
    // The box that openMessage left open has been closed.
    virtual void messageClosed() = 0;
    // On a platform that paces frames: timer events have fired, or a box
    // is about to open; the window shows what the draws so far left.
    virtual void frameDue() {}
    // Before an observer hears of a timer event: the window brings what it
    // shows up to date, so that what the observer reads is the state the
    // event meets.
    virtual void beforeObserved() {}
    // The save that appendScore left waiting is over.
    virtual void scoreSaved() {}
    // The name prompt that askName left open has been answered (empty on
    // Cancel).
    virtual void nameGiven(const QString &) {}
};

}  // namespace dotrun
