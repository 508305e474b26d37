// The game's pseudo-random generator: single-precision values in [0, 1) from
// 24 random bits, a fixed initial state, and reseeding from the clock.
#pragma once

#include <cstdint>

namespace dotrun {

class Generator {
public:
    Generator() = default;
    explicit Generator(std::uint64_t seed) : state_(seed) {}

    float next();  // always in [0, 1)
    void reseed(std::uint64_t seed) { state_ = seed; }
    void reseedFromClock();

private:
    std::uint64_t state_ = 0x2545F4914F6CDD1DULL;  // fixed start: the first draws repeat each run
};

}  // namespace dotrun
