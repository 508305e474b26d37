// What the game window needs from the system beyond its own widgets: the
// services of the rules (generator, the level file), a clock that drives the
// game's timers, message boxes, the score file, the name prompt, the score
// directory and ending the program. QtPlatform is the real one;
// VirtualPlatform runs on virtual time for the widget tests and the replay tool.
#pragma once

#include <cstdint>
#include <string>

#include <QPointer>
#include <QString>
#include <QWidget>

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
};

class Platform : public Services {
public:
    // Drives the game's timers from now on: each event goes to client.
    virtual void attach(PlatformClient &client, Timers &timers) = 0;
    // No more timer events, whatever the timers say (the window has closed).
    virtual void detach() = 0;
    // The rules have run: a timer's flag or interval may have changed, and a
    // platform that wakes the timers up sets its wake-up anew.
    virtual void timersChanged() {}

    // The game's message box over parent, titled "Dotrun", OK only, no
    // icon. Returns at once: true when the box is closed already (nobody
    // reads it); otherwise the client's messageClosed follows once it is.
    virtual bool openMessage(QWidget *parent, const QString &text) = 0;
    // A modal box of the same look for a message outside the game's run (a
    // failed save, a fault); returns when it has been closed.
    virtual void showMessage(QWidget *parent, const QString &text) = 0;
    // The modal name prompt; the empty string on Cancel.
    virtual QString askName(QWidget *parent) = 0;

    // Whether the platform shows the draws once a display frame (real time):
    // the window then sets the labels of a draw with its frame.
    virtual bool pacesFrames() const { return false; }

    // The directory that holds score.dat.
    virtual QString scoreDirectory() const = 0;
    virtual void exitProgram() = 0;

    // Appends the record (name, score) to score.dat in the score directory;
    // a failure to save is shown as a message over parent. True when the
    // save is over; false while it waits for another holder's lock on the
    // main loop: the client's scoreSaved follows once it is over.
    virtual bool appendScore(QWidget *parent, const std::string &name, std::int16_t score);
    // The program is ending: the record is saved now (a save waiting for the
    // lock is taken over) if the lock comes within a short wait. Empty, or
    // the message that it was not saved.
    virtual std::string saveBeforeExit(const std::string &, std::int16_t) { return {}; }

    // The one observer, or none.
    void setObserver(PlatformObserver *observer) { observer_ = observer; }
    PlatformObserver *observer() const { return observer_; }

private:
    PlatformObserver *observer_ = nullptr;
};

}  // namespace dotrun
