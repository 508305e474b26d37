// The three timers on a virtual clock, for tests and the replay tool: a
// timer enabled at time t with interval I falls due at t + I, t + 2I, ...;
// timers due at one instant fire in the order Timer1, Timer2, Timer3.
#pragma once

#include <array>
#include <functional>

#include "Host.h"

namespace dotrun {

class VirtualTimers {
public:
    struct Timer {
        bool enabled = false;
        int interval = 0;
        long long due = 0;  // next due time while enabled
    };

    VirtualTimers();

    // Enabling an enabled timer changes nothing; setting the interval of an
    // enabled timer starts its count anew.
    void enable(TimerId id);
    void disable(TimerId id) { timer(id).enabled = false; }
    bool enabled(TimerId id) const { return timer(id).enabled; }
    void setInterval(TimerId id, int ms);
    int interval(TimerId id) const { return timer(id).interval; }

    // Advances the clock by ms and calls fire for every timer that falls due
    // meanwhile, at its due time, in time order. Stops early when stop()
    // turns true. A nested call (from inside fire) may move the clock past
    // this call's end; time never goes back.
    void advance(long long ms, const std::function<void(TimerId)> &fire, const std::function<bool()> &stop = {});

    long long now() const { return now_; }
    Timer &timer(TimerId id) { return timers_[static_cast<int>(id) - 1]; }
    const Timer &timer(TimerId id) const { return timers_[static_cast<int>(id) - 1]; }

    std::array<long, 3> fired{};  // how often each timer fired

private:
    std::array<Timer, 3> timers_;
    long long now_ = 0;
};

}  // namespace dotrun
