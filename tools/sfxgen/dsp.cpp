/*
 * Generates raw samples and shapes them: noise and oscillator waves one sample at a time, a filter
 * with low, high and band outputs, and echo, reverb and DC removal over whole buffers. An
 * oscillator carries its phase and an svf its two integrator states between calls, so one object
 * serves one signal. svf::set must run before the first sample, because the gains start at zero.
 * The buffer functions start from silence and keep nothing between calls.
 */
#include "dsp.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sfx {

float hash_noise(uint32_t index, uint32_t seed) {
    uint32_t h = index * 0x9e3779b1u ^ (seed * 0x85ebca6bu + 0x632be5abu);
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    // The top 24 bits fit a float exactly and map to -1 up to just below 1.
    return float(h >> 8) / float(1u << 23) - 1.0f;
}

namespace {

// Correction around a step of height 2 at phase 0, spread over one sample.
float poly_blep(float t, float dt) {
    // The correction is -1 at t = 0 and nears +1 just before the wrap, so a jump from -1 to 1
    // meets at 0 from both sides.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

}  // namespace

float oscillator::tick(wave shape, float freq, float duty, float rate) {
    const float dt = std::clamp(freq / rate, 0.0f, 0.5f);
    float out = 0;
    switch (shape) {
    case wave::square: {
        out = phase_ < duty ? 1.0f : -1.0f;
        out += poly_blep(phase_, dt);
        // Phase measured from the falling edge: with duty 0.25, phase 0.30 gives 0.05 and phase
        // 0.20 gives 0.95.
        float falling = phase_ + 1.0f - duty;
        falling -= std::floor(falling);
        out -= poly_blep(falling, dt);
        break;
    }
    case wave::saw:
        out = 2.0f * phase_ - 1.0f - poly_blep(phase_, dt);
        break;
    case wave::sine:
        out = std::sin(2.0f * pi * phase_);
        break;
    case wave::triangle:
        out = 1.0f - 4.0f * std::fabs(phase_ - 0.5f);
        break;
    case wave::noise: {
        const int step = int(phase_ * 16.0f);
        // From 16 steps a sample period apart, that is 2756.25 Hz at 44100, a wrap could land on
        // the same step number, so a new value is drawn on each tick.
        if (step != noise_step_ || dt * 16.0f >= 1.0f) {
            noise_step_ = step;
            held_ = noise_.next();
        }
        out = held_;
        break;
    }
    }
    phase_ += dt;
    phase_ -= std::floor(phase_);
    return out;
}

void svf::set(float cutoff_hz, float resonance, float rate) {
    // tan runs off to infinity at half the sample rate, so the cutoff stops short of it.
    const float fc = std::clamp(cutoff_hz, 10.0f, rate * 0.45f);
    g_ = std::tan(pi * fc / rate);
    // Resonance 0 gives 2 and 1 gives 0.05; staying above 0 keeps some damping.
    k_ = 2.0f - 1.95f * std::clamp(resonance, 0.0f, 1.0f);
    a1_ = 1.0f / (1.0f + g_ * (g_ + k_));
    a2_ = g_ * a1_;
    a3_ = g_ * a2_;
}

void svf::step(float x) {
    const float v3 = x - ic2_;
    const float v1 = a1_ * ic1_ + a2_ * v3;
    const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0f * v1 - ic1_;
    ic2_ = 2.0f * v2 - ic2_;
    lp_ = v2;
    bp_ = v1;
    hp_ = x - k_ * v1 - v2;
}

float svf::low(float x) {
    step(x);
    return lp_;
}
float svf::high(float x) {
    step(x);
    return hp_;
}
float svf::band(float x) {
    step(x);
    return bp_ * k_;  // unity gain at the centre frequency
}

void echo(std::vector<float>& buf, int rate, float delay_s, float feedback, float mix) {
    const size_t d = size_t(std::max(1.0f, delay_s * float(rate)));
    if (d >= buf.size()) return;
    std::vector<float> wet(buf.size(), 0.0f);
    // Reading wet back makes the repeats: with feedback 0.5 an impulse returns at 1, 0.5, 0.25.
    for (size_t i = d; i < buf.size(); ++i) wet[i] = buf[i - d] + feedback * wet[i - d];
    for (size_t i = 0; i < buf.size(); ++i) buf[i] += mix * wet[i];
}

std::vector<float> reverb(const std::vector<float>& in, int rate, float room, float damping) {
    const float scale = float(rate) / 44100.0f;
    const std::array<int, 4> comb_len = {1116, 1188, 1277, 1356};
    const std::array<int, 2> allpass_len = {556, 441};
    // Stays between 0.70 and 0.97, below 1, so the combs die away.
    const float feedback = 0.70f + 0.27f * std::clamp(room, 0.0f, 1.0f);

    std::vector<float> out(in.size(), 0.0f);
    for (int len : comb_len) {
        std::vector<float> line(size_t(std::max(8, int(len * scale))), 0.0f);
        size_t pos = 0;
        float store = 0;
        for (size_t i = 0; i < in.size(); ++i) {
            const float y = line[pos];
            store = y * (1.0f - damping) + store * damping;
            line[pos] = in[i] * 0.25f + store * feedback;
            out[i] += y;
            if (++pos == line.size()) pos = 0;
        }
    }
    for (int len : allpass_len) {
        std::vector<float> line(size_t(std::max(8, int(len * scale))), 0.0f);
        size_t pos = 0;
        for (float& x : out) {
            const float y = line[pos];
            line[pos] = x + y * 0.5f;
            x = y - x;
            if (++pos == line.size()) pos = 0;
        }
    }
    return out;
}

void remove_dc(std::vector<float>& buf, int rate) {
    const float r = 1.0f - 2.0f * pi * 20.0f / float(rate);
    float prev_x = 0, prev_y = 0;
    for (float& x : buf) {
        const float y = x - prev_x + r * prev_y;
        prev_x = x;
        prev_y = y;
        x = y;
    }
}

}  // namespace sfx
