// The game's timers on real time. Time is read from a monotonic clock in
// milliseconds; one precise Qt timer wakes the game when the next of its
// timers falls due, and is re-armed whenever a timer changes. Modal message
// boxes run a nested event loop, so timer events go on while one is open.
//
// The time the game's timers see is that of the event being handled: it is
// taken when a timer event, a key or a mouse button reaches the program and
// when a message box closes, and stays the same while the event is handled.
// So every reading the rules make is one a recording can write down (the
// event's time) and a playback can give back.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

#include "Timers.h"

namespace dotrun {

class RealClock : public QObject {
    Q_OBJECT
public:
    explicit RealClock(QObject *parent = nullptr);
    ~RealClock() override;

    // Drives timers from now on; each event goes to fire.
    void attach(Timers &timers, std::function<void(TimerId)> fire);
    void detach();

    // The time of the event being handled, in milliseconds since start-up.
    long long eventTime() const { return eventTime_; }
    // Takes the time of a new event (a message box has just closed).
    void mark() { eventTime_ = now(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rearm();
    void wake();
    long long now() const { return elapsed_.elapsed(); }

    QElapsedTimer elapsed_;
    long long eventTime_ = 0;
    QTimer wakeUp_;
    Timers *timers_ = nullptr;
    std::function<void(TimerId)> fire_;
};

}  // namespace dotrun
