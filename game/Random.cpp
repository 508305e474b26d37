#include "Random.h"

#include <chrono>

namespace dotrun {

float Generator::next()
{
    // splitmix64 step; the top 24 bits give a float that is exactly k / 2^24.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<float>(z >> 40) * (1.0f / 16777216.0f);
}

void Generator::reseedFromClock()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count() ^
                     std::chrono::system_clock::now().time_since_epoch().count();
    state_ = static_cast<std::uint64_t>(now);
}

}  // namespace dotrun
