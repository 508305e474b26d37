// The test host with a seeded generator: values come from a std::mt19937
// unless a test has queued scripted ones. Used by the fuzz targets and the
// soak, so that a run is repeatable from its seed.
#pragma once

#include <cstdint>
#include <random>

#include "FakeHost.h"

namespace dotrun::hardening {

class SeededHost : public test::FakeHost {
public:
    explicit SeededHost(std::uint32_t seed = 1) : rng(seed) {}

    float nextRandom() override
    {
        if (!randoms.empty())
            return FakeHost::nextRandom();
        ++randomCalls;
        // 24 random bits give every float in [0, 1) on a 2^-24 grid, never 1.
        return static_cast<float>(rng() >> 8) * (1.0f / 16777216.0f);
    }

    // The time of the next timer event, or -1 when no timer is enabled.
    long long nextDue() const
    {
        long long due = -1;
        for (TimerId id : {TimerId::Timer1, TimerId::Timer2, TimerId::Timer3}) {
            const Timer &t = timer(id);
            if (t.enabled && t.interval > 0 && (due < 0 || t.due < due))
                due = t.due;
        }
        return due;
    }

    // Advances the clock to the next timer event and fires it (and any other
    // falling due at the same instant). False when no timer is enabled.
    bool step()
    {
        const long long due = nextDue();
        if (due < 0)
            return false;
        advance(due > now() ? due - now() : 0);
        return true;
    }

    std::mt19937 rng;
};

}  // namespace dotrun::hardening
