// Randomness, where the rules draw their random values from, and the game's
// pseudo-random generator that the real program draws from: single-precision
// values in [0, 1) from 24 random bits, a fixed initial state, and reseeding
// from the clock.
#pragma once

#include <cstdint>

namespace dotrun {

class Randomness {
public:
    virtual ~Randomness() = default;
    // A value in [0, 1).
    virtual float nextRandom() = 0;
    // Where the rules reseed: from the clock (a recording gives back the
    // values drawn after it instead).
    virtual void reseedRandom() = 0;
};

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
