/*
 * Generates repeatable pseudo-random numbers: reseed fills the four state words, next_u64 advances
 * them, and both range functions reduce its output to an interval.
 */
#include "platform/base/random.h"

namespace pb {

namespace {
uint64_t splitmix64(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void random_source::reseed(uint64_t seed) {
    // splitmix64 advances seed by reference, so each state word differs, even for seed 0.
    for (auto& s : s_) s = splitmix64(seed);
}

// xoshiro256**
uint64_t random_source::next_u64() {
    const uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

int random_source::range(int min, int max) {
    if (max <= min) return min;
    // Widened first, because INT_MAX - INT_MIN does not fit in an int.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Rejection sampling keeps the draw unbiased for spans that don't divide 2^64.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do r = next_u64(); while (r >= limit);
    return static_cast<int>(min + static_cast<int64_t>(r % span));
}

float random_source::range(float min, float max) {
    // Written as a negation so that a NaN bound also returns min.
    if (!(max > min)) return min;
    // 24 random bits over [0, 2^24] inclusive, so max itself can be drawn.
    const uint64_t r = next_u64() % ((1ull << 24) + 1);
    const float t = static_cast<float>(r) / static_cast<float>(1 << 24);
    const float v = min + (max - min) * t;
    // Float rounding in the line above can land just past max.
    return v > max ? max : v;
}

random_source& rng() {
    static random_source source;
    return source;
}

}  // namespace pb
