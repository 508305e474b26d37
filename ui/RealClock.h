// The game's timers on real time. Time is read from a monotonic clock in
// milliseconds; one precise Qt timer wakes the game when the next of its
// timers falls due, and is re-armed whenever a timer changes. Modal message
// boxes run a nested event loop, so timer events go on while one is open.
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

private:
    void rearm();
    void wake();
    long long now() const { return elapsed_.elapsed(); }

    QElapsedTimer elapsed_;
    QTimer wakeUp_;
    Timers *timers_ = nullptr;
    std::function<void(TimerId)> fire_;
};

}  // namespace dotrun
