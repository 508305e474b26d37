/*
 * Keeps each timer's next due time and hands out due timers one at a time. The three take
 * functions all pick through firstDue, move the due time on and count the firing; they differ in
 * how a late beat is treated. The caller acts on the returned id, except in advance, which repeats
 * takeDue and calls fire itself.
 */
#include "Timers.h"

#include <algorithm>

namespace dotrun {

Timers::Timers()
{
    timer(TimerId::Timer1).interval = TickInterval;
    timer(TimerId::Timer2).interval = PelletInterval;
    timer(TimerId::Timer3).interval = PowerInterval;
}

void Timers::enable(TimerId id)
{
    Timer &t = timer(id);
    if (t.enabled)
        return;
    t.enabled = true;
    t.due = now() + t.interval;
}

void Timers::disable(TimerId id)
{
    Timer &t = timer(id);
    if (!t.enabled)
        return;
    t.enabled = false;
}

void Timers::disableAll()
{
    for (TimerId id : {TimerId::Timer1, TimerId::Timer2, TimerId::Timer3})
        disable(id);
}

void Timers::setInterval(TimerId id, int ms)
{
    Timer &t = timer(id);
    t.interval = ms;
    if (t.enabled)
        t.due = now() + ms;
}

std::optional<long long> Timers::nextDue() const
{
    std::optional<long long> due;
    for (const Timer &t : timers_)
        if (t.enabled && t.interval > 0 && (!due || t.due < *due))
            due = t.due;
    return due;
}

std::optional<TimerId> Timers::firstDue(long long until) const
{
    int next = -1;
    for (int k = 0; k < 3; ++k) {
        const Timer &t = timers_[static_cast<std::size_t>(k)];
        // An interval of 0 or less is passed over, since its due time would not move forward and
        // advance could loop forever. The strict comparison leaves a tie to the lower index.
        if (t.enabled && t.interval > 0 && t.due <= until &&
            (next < 0 || t.due < timers_[static_cast<std::size_t>(next)].due))
            next = k;
    }
    if (next < 0)
        return std::nullopt;
    return static_cast<TimerId>(next + 1);
}

std::optional<TimerId> Timers::takeDue(long long until)
{
    const std::optional<TimerId> id = firstDue(until);
    if (!id)
        return std::nullopt;
    Timer &t = timer(*id);
    // A nested advance may already have carried now_ past this due time.
    if (now_ < t.due)
        now_ = t.due;
    t.due += t.interval;
    ++fired[static_cast<std::size_t>(*id) - 1];
    return id;
}

std::optional<TimerId> Timers::takeRecorded()
{
    const std::optional<TimerId> id = firstDue(now_);
    if (!id)
        return std::nullopt;
    Timer &t = timer(*id);
    t.due += t.interval;
    // Due 100, interval 100, present 350: 200 is past, so the next is 450.
    if (t.due <= now_)
        t.due = now_ + t.interval;
    ++fired[static_cast<std::size_t>(*id) - 1];
    return id;
}

std::optional<Timers::Event> Timers::takeNext(long long now, long long after)
{
    const std::optional<TimerId> id = firstDue(now);
    if (!id)
        return std::nullopt;
    Timer &t = timer(*id);
    // With interval 100, due 1000 and after 0, now 1150 gives time 1000 and next due 1100; now
    // 1250 gives 1250 and 1350.
    const long long time = std::max(now - t.due > CatchUpWindow ? now : t.due, after);
    t.due += t.interval;
    if (t.due <= time)
        t.due = time + t.interval;
    ++fired[static_cast<std::size_t>(*id) - 1];
    return Event{*id, time};
}

void Timers::advance(long long ms, const std::function<void(TimerId)> &fire, const std::function<bool()> &stop)
{
    const long long end = now_ + ms;
    while (!(stop && stop())) {
        const std::optional<TimerId> id = takeDue(end);
        if (!id) {
            if (now_ < end)
                now_ = end;
            return;
        }
        // The due time has already moved on, so a setInterval inside fire stands.
        fire(*id);
    }
}

}  // namespace dotrun
