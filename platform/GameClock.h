// The clock that drives the game's timers: real time paced to the screen,
// or virtual time, or a recording's clock. It tells the game window it
// serves through PlatformClient.
#pragma once

#include "PlatformClient.h"
#include "Timers.h"

namespace dotrun {

class GameClock {
public:
    virtual ~GameClock() = default;
    // Drives the game's timers from now on: each event goes to client.
    virtual void attach(PlatformClient &client, Timers &timers) = 0;
    // No more timer events, whatever the timers say (the window has closed).
    virtual void detach() = 0;
    // The rules have run: a timer's flag or interval may have changed, and a
    // clock that wakes the timers up sets its wake-up anew.
    virtual void timersChanged() {}
    // Whether the clock shows the draws once a display frame (real time):
    // the window then sets the labels of a draw with its frame.
    virtual bool pacesFrames() const { return false; }
    // The time of the event being handled, in ms (what a recording writes).
    virtual long long eventTime() const = 0;
};

}  // namespace dotrun
