#pragma once
// The final stage of the mix: a look-ahead peak limiter on the float stream
// the mixer hands the device. Gain drops smoothly over `k_look_ahead` frames
// before a peak, so the output never passes the ceiling and nothing is
// clipped; it recovers over the release time. Channels are linked (one gain
// for all), so a stereo image does not wander. Fixed buffers: processing
// allocates nothing, as it runs on the audio thread.
#include <cstddef>

namespace pb {

class audio_limiter {
public:
    static constexpr int k_look_ahead = 64;  // frames, 1.45 ms at 44.1 kHz (the latency it adds)
    static constexpr int k_max_channels = 8;

    // ceiling: linear peak the output holds under; release: seconds for the
    // gain to recover most (1 - 1/e) of the way after a peak.
    explicit audio_limiter(float ceiling = 0.891f, float release_s = 0.08f, int rate = 44100);

    // Limits `frames` interleaved frames of `channels` in place. The output
    // is the input k_look_ahead frames late. Channels past k_max_channels
    // pass through untouched (no device here has them).
    void process(float* samples, size_t frames, int channels);
    // Forgets the delayed audio and the gain (a new device, a new stream).
    void reset();

    float ceiling() const { return ceiling_; }
    // The loudest input sample seen since the last call (before limiting).
    float take_input_peak();

private:
    static constexpr int k_span = k_look_ahead + 1;
    float ceiling_;
    float release_;
    float held_ = 1.0f;             // the gain each frame needs, with release
    float need_[k_span];            // ring of held_ over the look-ahead span
    float lowest_[k_span];          // ring of the span's minimum need
    double lowest_sum_ = k_span;    // running sum of lowest_
    float delay_[k_look_ahead][k_max_channels];  // the input, k_look_ahead frames back
    int at_ = 0;                    // position in need_ and lowest_
    int delay_at_ = 0;              // position in delay_
    int channels_ = 0;
    float input_peak_ = 0.0f;
};

}  // namespace pb
