#include "RealClock.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <limits>

namespace dotrun {

RealClock::RealClock(QObject *parent) : QObject(parent)
{
    elapsed_.start();
    // A coarse timer may slip by several percent; the tick needs millisecond accuracy.
    wakeUp_.setTimerType(Qt::PreciseTimer);
    wakeUp_.setSingleShot(true);
    connect(&wakeUp_, &QTimer::timeout, this, &RealClock::wake);
    // Keys and clicks take their time as they reach the program, before any
    // window acts on them.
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
    case QEvent::Close: mark(); break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

RealClock::~RealClock()
{
    detach();
}

void RealClock::attach(Timers &timers, std::function<void(TimerId)> fire)
{
    detach();
    timers_ = &timers;
    fire_ = std::move(fire);
    timers.useClock([this] { return eventTime_; });
    timers.onChange = [this] { rearm(); };
    rearm();
}

void RealClock::detach()
{
    wakeUp_.stop();
    if (!timers_)
        return;
    timers_->onChange = {};
    timers_->useClock({});
    timers_ = nullptr;
    fire_ = {};
}

void RealClock::rearm()
{
    const std::optional<long long> due = timers_ ? timers_->nextDue() : std::nullopt;
    if (!due) {
        wakeUp_.stop();
        return;
    }
    const long long wait = std::clamp(*due - now(), 0LL, static_cast<long long>(std::numeric_limits<int>::max()));
    wakeUp_.start(static_cast<int>(wait));
}

void RealClock::wake()
{
    // Every timer due by now fires, in due order. A handler may open a modal
    // box; its nested event loop wakes this clock again for the timers that
    // fall due meanwhile, so the wake-up is armed before each event.
    while (timers_) {
        mark();
        const std::optional<TimerId> id = timers_->takeDue(eventTime_);
        if (!id)
            break;
        rearm();
        const std::function<void(TimerId)> fire = fire_;  // the handler may detach
        fire(*id);
    }
    rearm();
}

}  // namespace dotrun
