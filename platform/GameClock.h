// The clock that drives the game's timers: real time paced to the screen,
// or virtual time, or a recording's clock. It tells the game window it
// serves through PlatformClient.
#pragma once

#include <QString>

#include "Timers.h"

namespace dotrun {

// What the platform tells the game window it serves.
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
