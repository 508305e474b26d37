// The fake host with a seeded generator: values come from a std::mt19937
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

    std::mt19937 rng;
};

}  // namespace dotrun::hardening
