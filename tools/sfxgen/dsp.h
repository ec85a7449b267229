// Building blocks of the synthesiser: a deterministic noise source, band-limited
// oscillators, a state-variable filter, and the echo and reverb used on whole
// buffers. Everything is deterministic so every build writes the same sounds.
#pragma once

#include <cstdint>
#include <vector>

namespace sfx {

inline constexpr float pi = 3.14159265358979f;

// xorshift32; the same seed always gives the same noise.
class noise_source {
public:
    explicit noise_source(uint32_t seed) : state_(seed * 2654435761u + 0x9e3779b9u) {
        if (state_ == 0) state_ = 1;
    }
    float next() {  // uniform in [-1, 1)
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return float(state_ >> 8) / float(1u << 23) - 1.0f;
    }

private:
    uint32_t state_;
};

// Stateless noise addressed by sample index: the same index gives the same
// value, which lets looped beds repeat exactly.
float hash_noise(uint32_t index, uint32_t seed);

enum class wave { square, saw, sine, triangle, noise };

// One oscillator. Square and saw are band-limited with polyBLEP so bright
// timbres stay clean at 22 kHz; noise is sample-and-hold at 16 values per
// period, so its pitch sets its colour (sfxr's trick).
class oscillator {
public:
    explicit oscillator(uint32_t seed = 1) : noise_(seed) {}
    float tick(wave shape, float freq, float duty, float rate);

private:
    float phase_ = 0;
    float held_ = 0;
    int noise_step_ = -1;
    noise_source noise_;
};

enum class filter_mode { low, high, band };

// Topology-preserving state-variable filter (Simper's form): stable under
// fast cutoff sweeps. resonance 0..1.
class svf {
public:
    void set(float cutoff_hz, float resonance, float rate);
    float low(float x);   // each call advances the filter by one sample
    float high(float x);
    float band(float x);

private:
    void step(float x);
    float g_ = 0, k_ = 2, a1_ = 0, a2_ = 0, a3_ = 0;
    float ic1_ = 0, ic2_ = 0;
    float lp_ = 0, bp_ = 0, hp_ = 0;
};

// Feedback echo over a whole buffer, in place; the buffer must already hold
// room for the tail.
void echo(std::vector<float>& buf, int rate, float delay_s, float feedback, float mix);

// Small room reverb (four damped combs into two allpasses); returns the wet
// signal only, same length as the input.
std::vector<float> reverb(const std::vector<float>& in, int rate, float room, float damping);

// One-pole DC blocker at about 20 Hz, in place.
void remove_dc(std::vector<float>& buf, int rate);

}  // namespace sfx
