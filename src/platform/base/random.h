#pragma once
// The game's one source of randomness. Draws are platform-independent (no
// std distributions), so a seed gives the same game everywhere.
#include <cstdint>

namespace pb {

class random_source {
public:
    explicit random_source(uint64_t seed = 0x9e3779b97f4a7c15ull) { reseed(seed); }

    void reseed(uint64_t seed);

    // Uniform integer in [min, max); returns min when max <= min.
    int range(int min, int max);
    // Uniform float in [min, max] (both ends reachable); returns min when max <= min.
    float range(float min, float max);
    // Raw 64 random bits.
    uint64_t next_u64();

private:
    uint64_t s_[4];
};

// The process-wide source. Seeded from --seed, otherwise from the clock at start-up.
random_source& rng();

}  // namespace pb
