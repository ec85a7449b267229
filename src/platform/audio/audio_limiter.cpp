#include "platform/audio/audio_limiter.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace pb {

audio_limiter::audio_limiter(float ceiling, float release_s, int rate)
    : ceiling_(ceiling), release_(1.0f - std::exp(-1.0f / (release_s * float(rate)))) {
    reset();
}

void audio_limiter::reset() {
    held_ = 1.0f;
    std::fill(std::begin(need_), std::end(need_), 1.0f);
    std::fill(std::begin(lowest_), std::end(lowest_), 1.0f);
    lowest_sum_ = k_span;
    for (auto& frame : delay_) std::fill(std::begin(frame), std::end(frame), 0.0f);
    at_ = 0;
    delay_at_ = 0;
}

float audio_limiter::take_input_peak() {
    const float p = input_peak_;
    input_peak_ = 0.0f;
    return p;
}

void audio_limiter::process(float* samples, size_t frames, int channels) {
    if (channels != channels_) {
        channels_ = channels;
        reset();
    }
    const int limited = std::min(channels, k_max_channels);
    for (size_t f = 0; f < frames; ++f) {
        float* frame = samples + f * size_t(channels);
        float level = 0.0f;
        for (int c = 0; c < limited; ++c) level = std::max(level, std::fabs(frame[c]));
        input_peak_ = std::max(input_peak_, level);
        // The gain this frame needs; after a peak it creeps back up.
        const float need = level > ceiling_ ? ceiling_ / level : 1.0f;
        held_ = std::min(need, held_ + (1.0f - held_) * release_);
        need_[at_] = held_;
        // The lowest need over the span ending now, and the average of those
        // minima over the span: each of them includes the need of the frame
        // leaving the delay line now, so the gain applied to that frame never
        // exceeds its need, and it ramps down over the span before a peak.
        float lowest = 1.0f;
        for (float n : need_) lowest = std::min(lowest, n);
        lowest_sum_ += double(lowest) - double(lowest_[at_]);
        lowest_[at_] = lowest;
        const auto gain = float(lowest_sum_ / k_span);
        // The delay slot about to be reused holds the frame k_look_ahead back.
        float* delayed = delay_[delay_at_];
        for (int c = 0; c < limited; ++c) {
            const float in = frame[c];
            frame[c] = delayed[c] * gain;
            delayed[c] = in;
        }
        at_ = (at_ + 1) % k_span;
        delay_at_ = (delay_at_ + 1) % k_look_ahead;
    }
}

}  // namespace pb
