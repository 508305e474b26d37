/*
 * Runs three timers on a millisecond count that only advance moves: it picks the earliest due
 * timer, sets the time to that moment and calls back, until none is due by the end time.
 */
#include "VirtualTimers.h"

namespace dotrun {

VirtualTimers::VirtualTimers()
{
    timers_[0].interval = 100;
    timers_[1].interval = 5000;
    timers_[2].interval = 9500;
}

void VirtualTimers::enable(TimerId id)
{
    Timer &t = timer(id);
    if (t.enabled)
        return;
    t.enabled = true;
    t.due = now_ + t.interval;
}

void VirtualTimers::setInterval(TimerId id, int ms)
{
    Timer &t = timer(id);
    t.interval = ms;
    if (t.enabled)
        t.due = now_ + ms;
}

void VirtualTimers::advance(long long ms, const std::function<void(TimerId)> &fire, const std::function<bool()> &stop)
{
    const long long end = now_ + ms;
    // stop is asked before each pick, so an early stop leaves the time where the last firing put
    // it.
    while (!(stop && stop())) {
        int next = -1;
        for (int k = 0; k < 3; ++k) {
            const Timer &t = timers_[k];
            if (t.enabled && t.interval > 0 && t.due <= end && (next < 0 || t.due < timers_[next].due))
                next = k;
        }
        if (next < 0) {
            if (now_ < end)
                now_ = end;
            return;
        }
        Timer &t = timers_[next];
        now_ = t.due;
        // Moved on before fire runs, so a callback that changes the interval has the last word.
        t.due += t.interval;
        ++fired[next];
        fire(static_cast<TimerId>(next + 1));
    }
}

}  // namespace dotrun
