#include "RealClock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <limits>

namespace dotrun {

RealClock::RealClock(QObject *parent, const Time *time) : QObject(parent), time_(time)
{
    elapsed_.start();
    // A coarse timer may slip by several percent; the tick needs millisecond accuracy.
    wakeUp_.setTimerType(Qt::PreciseTimer);
    wakeUp_.setSingleShot(true);
    connect(&wakeUp_, &QTimer::timeout, this, &RealClock::wake);
    // Keys and clicks catch up as they reach the program, before any window
    // acts on them.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool RealClock::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // Input that a message box would have blocked had the box opened on
        // time is blocked here.
        if (catchUp())
            return true;
        break;
    case QEvent::Close: setEventTime(now()); break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

RealClock::~RealClock()
{
    detach();
}

void RealClock::attach(Timers &timers, ClockClient &client)
{
    detach();
    if (const QScreen *screen = QGuiApplication::primaryScreen(); screen && screen->refreshRate() >= 1)
        setFrameInterval(static_cast<int>(std::floor(1000.0 / screen->refreshRate())));
    timers_ = &timers;
    client_ = &client;
    timers.setNow(eventTime_);
    rearm();
}

void RealClock::detach()
{
    wakeUp_.stop();
    armedAt_.reset();
    timers_ = nullptr;
    client_ = nullptr;
}

void RealClock::setEventTime(long long time)
{
    eventTime_ = time;
    if (timers_)
        timers_->setNow(time);
}

void RealClock::rearm()
{
    const std::optional<long long> due = timers_ ? timers_->nextDue() : std::nullopt;
    if (!due) {
        wakeUp_.stop();
        armedAt_.reset();
        return;
    }
    arm(std::max(*due, lastWake_ + frame_));
}

void RealClock::arm(long long at)
{
    armedAt_ = at;
    const long long wait = std::clamp(at - now(), 0LL, static_cast<long long>(std::numeric_limits<int>::max()));
    wakeUp_.start(static_cast<int>(wait));
}

void RealClock::wake()
{
    // A wake-up a little before the due time (the timer's millisecond
    // rounding) waits for it, and is no frame of its own.
    const std::optional<long long> due = timers_ ? timers_->nextDue() : std::nullopt;
    if (!due || *due > now()) {
        rearm();
        return;
    }
    lastWake_ = now();
    if (!fireDue())
        rearm();
}

bool RealClock::fireDue()
{
    if (!timers_)
        return false;
    const long long until = now();
    bool fired = false;
    // The handler may detach the clock (the window closed).
    while (timers_) {
        const std::optional<Timers::Event> event = timers_->takeNext(until, eventTime_);
        if (!event)
            break;
        eventTime_ = event->time;
        timers_->setNow(eventTime_);
        fired = true;
        client_->timerFired(event->id);
    }
    // The events may have changed the timers.
    if (fired)
        rearm();
    if (fired && client_)
        client_->frameDue();
    return fired;
}

bool RealClock::catchUp()
{
    const long before = client_ ? client_->boxesOpened() : 0;
    fireDue();
    setEventTime(std::max(eventTime_, now()));
    return client_ && client_->boxesOpened() != before;
}

}  // namespace dotrun
