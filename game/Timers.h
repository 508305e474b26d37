// The game's three timers: Timer1 the tick, Timer2 the pellets, Timer3 power
// mode. Each has an interval in whole milliseconds and an enabled flag:
//  - enabling a disabled timer starts a full interval; enabling an enabled one
//    changes nothing and its count goes on;
//  - disabling stops it without firing;
//  - setting the interval of an enabled timer starts its count anew.
// A timer enabled at time t falls due at t + I, t + 2I, ...; timers due at
// one instant fire in the order Timer1, Timer2, Timer3.
//
// The timers are a plain value: the flags, the intervals, the due times, the
// present and the counts, and nothing else. Time comes from outside: on
// virtual time only advance() moves the present (tests, replays, fuzzing);
// on a clock the host sets the present (setNow) to the time of the event it
// delivers and wakes the timers up when the next one falls due (nextDue).
// The host also re-arms its wake-up after it has run the rules (a flag or an
// interval may have changed):
//  - the real game takes each beat with takeNext(), at its own due time, so a
//    wake-up that comes late fires the beats it missed, in order; only a beat
//    more than CatchUpWindow behind (the program was stopped or starved)
//    starts its timer counting anew from the present;
//  - a recorded clock (replays of recordings) takes the events at the times
//    written down with takeRecorded(), where a timer whose next beat would
//    already be past starts counting anew from the present.
#pragma once

#include <array>
#include <functional>
#include <optional>

namespace dotrun {

enum class TimerId { Timer1 = 1, Timer2 = 2, Timer3 = 3 };

inline constexpr int TickInterval = 100;     // Timer1 at every new game
inline constexpr int PelletInterval = 5000;  // Timer2
inline constexpr int PowerInterval = 9500;   // Timer3

class Timers {
public:
    struct Timer {
        bool enabled = false;
        int interval = 0;
        long long due = 0;  // next due time while enabled
        bool operator==(const Timer &) const = default;
    };

    Timers();

    void enable(TimerId id);
    void disable(TimerId id);
    bool enabled(TimerId id) const { return timer(id).enabled; }
    void setInterval(TimerId id, int ms);
    int interval(TimerId id) const { return timer(id).interval; }
    void disableAll();

    // The present, in milliseconds: the virtual time, or the time of the
    // event a clock delivers.
    long long now() const { return now_; }
    // A clock's present (see above).
    void setNow(long long time) { now_ = time; }

    // The time the next enabled timer falls due, if any is enabled.
    std::optional<long long> nextDue() const;
    // The timer that falls due first at or before until (ties in the order
    // Timer1, Timer2, Timer3), left as it is.
    std::optional<TimerId> firstDue(long long until) const;
    // Virtual time: the timer that falls due first at or before until, with
    // the present moved on to its due time and its count to its next one;
    // nothing when none is due by then.
    std::optional<TimerId> takeDue(long long until);
    // A recorded clock at the present: the timer that falls due first by
    // then, with its count moved on to its next due time; one not after the
    // present becomes present + interval.
    std::optional<TimerId> takeRecorded();

    // One event of the real clock at the present `now`: the timer that falls
    // due first by then and the time its event takes, which is its own due
    // time, or `now` for a beat more than CatchUpWindow ms behind, and never
    // before `after` (the time of the event before). The count moves on as
    // takeDue's does with that time as the present.
    struct Event {
        TimerId id;
        long long time;
    };
    static constexpr long long CatchUpWindow = 200;
    std::optional<Event> takeNext(long long now, long long after);

    // Virtual time: advances it by ms and calls fire for every timer that
    // falls due meanwhile, at its due time, in time order. Stops early when
    // stop() turns true. A nested call (from inside fire) may move the time
    // past this call's end; time never goes back.
    void advance(long long ms, const std::function<void(TimerId)> &fire, const std::function<bool()> &stop = {});

    Timer &timer(TimerId id) { return timers_[static_cast<std::size_t>(id) - 1]; }
    const Timer &timer(TimerId id) const { return timers_[static_cast<std::size_t>(id) - 1]; }

    std::array<long, 3> fired{};  // how often each timer fired

    bool operator==(const Timers &) const = default;

private:
    std::array<Timer, 3> timers_;
    long long now_ = 0;
};

}  // namespace dotrun
