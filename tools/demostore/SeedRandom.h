#pragma once

#include <cstdint>

namespace demostore {

// A small generator with its own arithmetic (splitmix64), so that the seeded rows are the
// same on every machine and with every standard library.
class SeedRandom {
public:
    explicit SeedRandom(std::uint64_t seed)
        : m_state(seed)
    {}

    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // A whole number from low to high, both included.
    int between(int low, int high) { return low + int(next() % std::uint64_t(high - low + 1)); }

    // True in `percent` out of a hundred draws.
    bool chance(int percent) { return between(1, 100) <= percent; }

private:
    std::uint64_t m_state;
};

} // namespace demostore
