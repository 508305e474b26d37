// The game's timers on real time. Time is read from a monotonic clock in
// milliseconds; one precise Qt timer wakes the game, and is re-armed whenever
// a timer changes.
//
// The wake-up is a Linux timerfd watched by a socket notifier where there is
// one: re-arming it is one system call and allocates nothing, where a Qt
// timer re-armed every frame is unregistered and registered anew in the
// event dispatcher. Elsewhere it is a precise Qt timer.
//
// Wake-ups are paced to the screen: the clock wakes when the next timer
// falls due, but never sooner than one display frame after its last wake-up,
// and then fires every timer event due by then, in due order (ties Timer1,
// Timer2, Timer3), each at its own due time. At intervals longer than a
// frame every event comes on time; at shorter ones (12 and 2 ms) a frame's
// events come together, and the window shows the frame once after them.
//
// Input does not wait for the frame: a key or a mouse button first catches
// up, firing every timer event due by its own time, and only then acts, so
// ticks and input keep the order of their times. When the catch-up opened a
// message box the input is dropped, as the box would have blocked it. A
// message box that closes catches up in the same way before the rules go on
// after it.
//
// The time the game's timers see is that of the event being handled: a timer
// event's due time, or the moment a key, a mouse button or a close reached
// the program or a message box closed. It stays the same while the event is
// handled. So every reading the rules make is one a recording can write down
// (the event's time) and a playback can give back.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

#include <optional>

#include "Timers.h"

class QSocketNotifier;

namespace dotrun {

// Whom the clock serves.
class ClockClient {
public:
    virtual ~ClockClient() = default;
    // One timer event, at the clock's eventTime().
    virtual void timerFired(TimerId id) = 0;
    // A wake-up or a catch-up fired timer events: show what they drew.
    virtual void frameDue() {}
    // Whether frameDue() shows the board's frame (then a draw made while the
    // clock fires needs no frame of its own).
    virtual bool showsFrames() const { return false; }
    // How many message boxes have opened so far (input that came while a
    // catch-up opened one is dropped).
    virtual long boxesOpened() const { return 0; }
};

class RealClock : public QObject {
    Q_OBJECT
public:
    // The source of the present in milliseconds; the monotonic clock unless
    // a test puts fake time in its place.
    class Time {
    public:
        virtual ~Time() = default;
        virtual long long now() const = 0;
    };

    explicit RealClock(QObject *parent = nullptr, const Time *time = nullptr);
    ~RealClock() override;

    // Drives timers from now on; each event goes to client.
    void attach(Timers &timers, ClockClient &client);
    void detach();

    // The time of the event being handled, in milliseconds since start-up.
    long long eventTime() const { return eventTime_; }
    // Fires every timer event due by now, then takes the time of a new event
    // (input, or a message box that has just closed). True when a message
    // box was opened meanwhile.
    bool catchUp();

    // The timers' flags or intervals may have changed (the rules ran): the
    // wake-up is set anew.
    void timersChanged() { rearm(); }

    // The time between two wake-ups at the least, in milliseconds (from the
    // screen's refresh rate unless set).
    int frameInterval() const { return frame_; }
    void setFrameInterval(int ms) { frame_ = ms > 0 ? ms : 1; }

    // The time the wake-up is armed for, if it is.
    std::optional<long long> nextWake() const { return armedAt_; }
    // The wake-up: fires every event due by now (its timer calls it).
    void wake();

    // True while a clock fires timer events for a client whose frameDue()
    // comes after them and shows the frame.
    static bool firing() { return firing_ > 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rearm();
    void arm(long long at);
    void setEventTime(long long time);
    void startWakeUp(int ms);
    void stopWakeUp();
    void timerFdReady();
    // Fires every event due by now; true when it fired any.
    bool fireDue();
    long long now() const { return time_ ? time_->now() : elapsed_.elapsed(); }

    static inline int firing_ = 0;

    QElapsedTimer elapsed_;
    const Time *time_ = nullptr;
    std::optional<long long> armedAt_;
    long long eventTime_ = 0;
    long long lastWake_ = -1'000'000;
    int frame_ = 16;
    QTimer wakeUp_;
    int timerFd_ = -1;  // the timerfd, or -1 where the Qt timer wakes
    std::unique_ptr<QSocketNotifier> timerFdNotifier_;
    Timers *timers_ = nullptr;
    ClockClient *client_ = nullptr;
};

}  // namespace dotrun
