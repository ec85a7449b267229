// A small EBU R128 / ITU-R BS.1770-4 meter for mono clips: K-weighted
// momentary loudness, gated integrated loudness, true peak (4x oversampled),
// plus the two measures the game's mix cares about beyond the standard: when
// the attack arrives and how much a small speaker loses.
#pragma once

#include <vector>

namespace sfx {

struct loudness {
    double momentary_max = -100;  // LUFS, 400 ms windows every 10 ms, silence around the clip
    double loudest_at = 0;        // seconds: where the loudest 400 ms window starts (may be < 0)
    double integrated = -100;     // LUFS, gated as BS.1770 (-70 absolute, -10 relative)
    double true_peak = -100;      // dBTP
    double onset_ms = 0;          // first sample within 12 dB of the sample peak
    double small_speaker_loss = 0;  // LU the momentary max drops through a phone or laptop speaker
};

loudness measure(const std::vector<float>& samples, int rate);

// The single measures, for the levelling loop, which needs them often.
double true_peak_db(const std::vector<float>& samples);
double momentary_max_lufs(const std::vector<float>& samples, int rate);
double integrated_lufs(const std::vector<float>& samples, int rate);

// Offline look-ahead limiter: the clip's sample peak held at or under
// `ceiling` (linear) with a 1.5 ms attack ramp that starts before each peak
// and a 60 ms release, so nothing is clipped and transients keep their shape.
void limit(std::vector<float>& samples, int rate, float ceiling);

}  // namespace sfx
