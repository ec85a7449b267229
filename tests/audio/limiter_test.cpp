// The limiter on the final mix: it holds the ceiling with no clipped sample,
// turns down ahead of a peak rather than after it, leaves quiet audio alone,
// and does not care how the device slices the stream into buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/audio_limiter.h"

namespace {

constexpr int k_rate = 44100;
constexpr size_t k_delay = pb::audio_limiter::k_look_ahead;

// Stereo: a 440 Hz tone at `quiet`, with a burst at `loud` between `from` and `to` seconds.
std::vector<float> tone_with_burst(float quiet, float loud, double from, double to, double seconds = 1.0) {
    const size_t frames = size_t(seconds * k_rate);
    std::vector<float> s(frames * 2);
    for (size_t f = 0; f < frames; ++f) {
        const double t = double(f) / k_rate;
        const float level = t >= from && t < to ? loud : quiet;
        const auto x = float(level * std::sin(2.0 * 3.14159265358979 * 440.0 * t));
        s[2 * f] = x;
        s[2 * f + 1] = -0.5f * x;  // the channels differ; one gain serves both
    }
    return s;
}

std::vector<float> limited(std::vector<float> s, size_t chunk_frames) {
    pb::audio_limiter l(0.891f, 0.08f, k_rate);
    for (size_t at = 0; at < s.size() / 2; at += chunk_frames)
        l.process(s.data() + at * 2, std::min(chunk_frames, s.size() / 2 - at), 2);
    return s;
}

TEST(AudioLimiter, QuietAudioComesOutUnchangedOnlyLate) {
    const auto in = tone_with_burst(0.5f, 0.5f, 0, 0);
    const auto out = limited(in, 512);
    for (size_t i = 0; i + 2 * k_delay < in.size(); ++i) ASSERT_FLOAT_EQ(out[i + 2 * k_delay], in[i]) << i;
}

TEST(AudioLimiter, ALoudBurstIsHeldUnderTheCeilingTurnedDownAheadAndReleasedAfter) {
    const auto in = tone_with_burst(0.3f, 2.5f, 0.4, 0.5);
    const auto out = limited(in, 512);
    float out_peak = 0;
    for (float x : out) out_peak = std::max(out_peak, std::fabs(x));
    EXPECT_LE(out_peak, 0.891f * 1.0001f);
    EXPECT_GT(out_peak, 0.85f) << "turned down far more than the ceiling needs";

    // The gain, read where the input is well away from zero.
    auto gain_at = [&](double t) {
        size_t f = size_t(t * k_rate);
        while (std::fabs(in[2 * f]) < 0.2f) ++f;
        return out[2 * (f + k_delay)] / in[2 * f];
    };
    EXPECT_NEAR(gain_at(0.39), 1.0f, 1e-4) << "turned down long before the burst";
    const size_t burst = size_t(0.4 * k_rate);
    // Inside the look-ahead before the burst, the gain is already falling.
    bool falling_early = false;
    for (size_t f = burst - k_delay / 2; f < burst; ++f)
        if (std::fabs(in[2 * f]) > 0.05f && std::fabs(out[2 * (f + k_delay)] / in[2 * f]) < 0.95f) falling_early = true;
    EXPECT_TRUE(falling_early);
    EXPECT_NEAR(gain_at(0.45), 0.891f / 2.5f, 0.02f);
    EXPECT_LT(gain_at(0.52), 0.9f) << "no release: the gain jumps straight back";
    EXPECT_NEAR(gain_at(0.95), 1.0f, 0.01f) << "never recovered";

    // No step in the gain: frame to frame it falls by at most one part in
    // the look-ahead span (read only where the tone is clear of zero).
    float last = 1.0f;
    size_t last_frame = 0;
    for (size_t f = 0; f + k_delay < in.size() / 2; ++f) {
        if (std::fabs(in[2 * f]) < 0.05f) continue;
        const float g = out[2 * (f + k_delay)] / in[2 * f];
        EXPECT_LE(last - g, float(f - last_frame) / float(k_delay + 1) + 1e-4f) << "at frame " << f;
        last = g;
        last_frame = f;
    }
}

TEST(AudioLimiter, BufferSizeDoesNotChangeTheOutput) {
    const auto in = tone_with_burst(0.3f, 3.0f, 0.2, 0.23, 0.5);
    const auto whole = limited(in, in.size());
    for (size_t chunk : {size_t(1), size_t(37), size_t(512), size_t(1024)}) {
        const auto sliced = limited(in, chunk);
        for (size_t i = 0; i < in.size(); ++i) ASSERT_FLOAT_EQ(sliced[i], whole[i]) << "chunks of " << chunk;
    }
}

}  // namespace
