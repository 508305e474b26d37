#include "RealClock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>

#if defined(Q_OS_LINUX)
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#endif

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
#if defined(Q_OS_LINUX)
    timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timerFd_ >= 0) {
        timerFdNotifier_ = std::make_unique<QSocketNotifier>(timerFd_, QSocketNotifier::Read);
        connect(timerFdNotifier_.get(), &QSocketNotifier::activated, this, &RealClock::timerFdReady);
    }
#endif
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
#if defined(Q_OS_LINUX)
    timerFdNotifier_.reset();
    if (timerFd_ >= 0)
        ::close(timerFd_);
#endif
}

void RealClock::startWakeUp(int ms)
{
#if defined(Q_OS_LINUX)
    if (timerFd_ >= 0) {
        // A relative one-shot; zero would disarm it, so "now" is one nanosecond.
        itimerspec due{};
        due.it_value.tv_sec = ms / 1000;
        due.it_value.tv_nsec = ms > 0 ? static_cast<long>(ms % 1000) * 1'000'000L : 1;
        if (timerfd_settime(timerFd_, 0, &due, nullptr) == 0)
            return;
    }
#endif
    wakeUp_.start(ms);
}

void RealClock::stopWakeUp()
{
#if defined(Q_OS_LINUX)
    if (timerFd_ >= 0) {
        const itimerspec off{};
        timerfd_settime(timerFd_, 0, &off, nullptr);
    }
#endif
    wakeUp_.stop();
}

void RealClock::timerFdReady()
{
#if defined(Q_OS_LINUX)
    // Reading the expiry count clears the descriptor's readiness; a read that
    // finds nothing (the timer was re-armed meanwhile) is no wake-up.
    std::uint64_t expiries = 0;
    if (::read(timerFd_, &expiries, sizeof expiries) != static_cast<ssize_t>(sizeof expiries))
        return;
    wake();
#endif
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
    stopWakeUp();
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
        stopWakeUp();
        armedAt_.reset();
        return;
    }
    arm(std::max(*due, lastWake_ + frame_));
}

void RealClock::arm(long long at)
{
    armedAt_ = at;
    const long long wait = std::clamp(at - now(), 0LL, static_cast<long long>(std::numeric_limits<int>::max()));
    startWakeUp(static_cast<int>(wait));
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
    // Counted for the whole batch, also when a handler throws.
    struct Firing {
        int shows;
        explicit Firing(int n) : shows(n) { firing_ += n; }
        ~Firing() { firing_ -= shows; }
        Firing(const Firing &) = delete;
        Firing &operator=(const Firing &) = delete;
    } firing(client_ && client_->showsFrames() ? 1 : 0);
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
