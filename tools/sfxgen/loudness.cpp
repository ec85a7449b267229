#include "loudness.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "dsp.h"

namespace sfx {

namespace {

struct biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
    double run(double x) {  // transposed direct form II
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// BS.1770-4's two K-weighting stages, derived for any rate (the constants are
// the analogue prototype behind the standard's 48 kHz coefficients).
biquad shelf_stage(double rate) {
    const double f0 = 1681.974450955533, gain_db = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(double(pi) * f0 / rate);
    const double vh = std::pow(10.0, gain_db / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

biquad highpass_stage(double rate) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(double(pi) * f0 / rate);
    const double a0 = 1.0 + k / q + k * k;
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

// Second-order Butterworth high-pass (RBJ): the small speaker's missing bass.
biquad butterworth_highpass(double f0, double rate) {
    const double w = 2.0 * double(pi) * f0 / rate;
    const double alpha = std::sin(w) / (2.0 * std::sqrt(0.5));
    const double c = std::cos(w);
    const double a0 = 1.0 + alpha;
    return {(1.0 + c) / 2.0 / a0, -(1.0 + c) / a0, (1.0 + c) / 2.0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0};
}

// Squared K-weighted signal, with 400 ms of silence after the clip so its
// last window holds the tail.
std::vector<double> weighted_power(const std::vector<float>& s, int rate, double speaker_highpass_hz) {
    biquad shelf = shelf_stage(rate), high = highpass_stage(rate);
    biquad speaker_a = butterworth_highpass(speaker_highpass_hz, rate), speaker_b = speaker_a;
    const size_t n = s.size() + size_t(rate) * 4 / 10;
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i) {
        double x = i < s.size() ? double(s[i]) : 0.0;
        if (speaker_highpass_hz > 0) x = speaker_b.run(speaker_a.run(x));
        const double y = high.run(shelf.run(x));
        out[i] = y * y;
    }
    return out;
}

double lufs(double mean_square) { return mean_square > 0 ? -0.691 + 10.0 * std::log10(mean_square) : -100.0; }

// Mean square of 400 ms windows, starting every `hop` samples; windows that
// begin before the clip count the silence before it.
std::vector<double> block_powers(const std::vector<double>& power, int rate, size_t hop) {
    const size_t window = size_t(rate) * 4 / 10;
    std::vector<double> prefix(power.size() + 1, 0.0);
    for (size_t i = 0; i < power.size(); ++i) prefix[i + 1] = prefix[i] + power[i];
    std::vector<double> out;
    for (size_t end = hop; end < power.size() + hop; end += hop) {
        const size_t e = std::min(end, power.size());
        const size_t b = e > window ? e - window : 0;
        out.push_back((prefix[e] - prefix[b]) / double(window));
    }
    return out;
}

// The loudest momentary loudness and where its window starts, in seconds.
std::pair<double, double> momentary_max(const std::vector<float>& s, int rate, double speaker_highpass_hz) {
    const size_t hop = size_t(rate) / 100;
    const auto blocks = block_powers(weighted_power(s, rate, speaker_highpass_hz), rate, hop);
    size_t best = 0;
    for (size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i] > blocks[best]) best = i;
    const double window_end = double((best + 1) * hop) / rate;
    return {blocks.empty() ? -100.0 : lufs(blocks[best]), window_end - 0.4};
}

double integrated_of(const std::vector<float>& s, int rate) {
    // Gating blocks of 400 ms overlapping by 75 %, as the standard says, each
    // wholly inside the signal (the silence the meter adds around a clip for
    // its momentary readings would pull the figure down).
    const auto power = weighted_power(s, rate, 0);
    const size_t window = size_t(rate) * 4 / 10, hop = size_t(rate) / 10;
    std::vector<double> prefix(s.size() + 1, 0.0);
    for (size_t i = 0; i < s.size(); ++i) prefix[i + 1] = prefix[i] + power[i];
    std::vector<double> blocks;
    for (size_t end = window; end <= s.size(); end += hop) blocks.push_back((prefix[end] - prefix[end - window]) / double(window));
    if (blocks.empty() && !s.empty()) blocks.push_back(prefix[s.size()] / double(window));  // shorter than a block
    auto gated_mean = [&](double gate_lufs) {
        double sum = 0;
        size_t count = 0;
        for (double p : blocks)
            if (lufs(p) > gate_lufs) sum += p, ++count;
        return count ? sum / double(count) : 0.0;
    };
    const double absolute = gated_mean(-70.0);
    if (absolute <= 0) return -100.0;
    return lufs(gated_mean(lufs(absolute) - 10.0));
}

// Hann-windowed sinc over +-16 samples: the inter-sample points a DAC's
// reconstruction filter draws (long enough to be within a few hundredths of
// a dB of the ideal one up to 18 kHz).
constexpr int interpolation_taps = 16;

struct interpolator {
    // kernel[p][k]: the weight of sample i + k - taps + 1 at i + (p + 1) / 4.
    double kernel[3][2 * interpolation_taps];
    interpolator() {
        for (int p = 0; p < 3; ++p) {
            const double frac = (p + 1) / 4.0;
            for (int k = -interpolation_taps + 1; k <= interpolation_taps; ++k) {
                const double t = frac - k;
                const double sinc = std::sin(double(pi) * t) / (double(pi) * t);
                const double window = 0.5 + 0.5 * std::cos(double(pi) * t / (interpolation_taps + 0.5));
                kernel[p][k + interpolation_taps - 1] = sinc * window;
            }
        }
    }
    // The reconstructed signal at a quarter, half and three quarters past sample i.
    double at(const std::vector<float>& s, size_t i, int p) const {
        double sum = 0;
        for (int k = -interpolation_taps + 1; k <= interpolation_taps; ++k) {
            const long j = long(i) + k;
            if (j >= 0 && j < long(s.size())) sum += double(s[size_t(j)]) * kernel[p][k + interpolation_taps - 1];
        }
        return sum;
    }
};

}  // namespace

double momentary_max_lufs(const std::vector<float>& s, int rate) { return momentary_max(s, rate, 0).first; }

double integrated_lufs(const std::vector<float>& s, int rate) { return integrated_of(s, rate); }

double true_peak_db(const std::vector<float>& s) {
    double peak = 0;
    for (float x : s) peak = std::max(peak, std::fabs(double(x)));
    // A peak between samples rises a few dB at most over its neighbours, so
    // only samples within 6 dB of the highest can have one above it.
    static const interpolator interp;
    const double near = peak * 0.5;
    for (size_t i = 0; i < s.size(); ++i) {
        if (std::fabs(s[i]) < near && (i + 1 >= s.size() || std::fabs(s[i + 1]) < near)) continue;
        for (int p = 0; p < 3; ++p) peak = std::max(peak, std::fabs(interp.at(s, i, p)));
    }
    return peak > 0 ? 20.0 * std::log10(peak) : -100.0;
}

loudness measure(const std::vector<float>& s, int rate) {
    loudness l;
    if (s.empty()) return l;
    std::tie(l.momentary_max, l.loudest_at) = momentary_max(s, rate, 0);
    l.integrated = integrated_of(s, rate);
    l.true_peak = true_peak_db(s);
    float peak = 0;
    for (float x : s) peak = std::max(peak, std::fabs(x));
    for (size_t i = 0; i < s.size(); ++i)
        if (std::fabs(s[i]) >= peak * 0.25f) {
            l.onset_ms = 1000.0 * double(i) / rate;
            break;
        }
    // A phone or laptop speaker: next to nothing under 300 Hz (12 dB/octave
    // twice, 24 dB/octave in all).
    l.small_speaker_loss = l.momentary_max - momentary_max(s, rate, 300.0).first;
    return l;
}

void limit(std::vector<float>& s, int rate, float ceiling) {
    const size_t n = s.size();
    const size_t ahead = std::max<size_t>(1, size_t(rate) * 15 / 10000);  // 1.5 ms
    const float release = 1.0f - std::exp(-1.0f / (0.06f * float(rate)));
    // The gain each sample needs, recovering slowly after a peak.
    std::vector<float> need(n);
    float held = 1.0f;
    for (size_t i = 0; i < n; ++i) {
        const float a = std::fabs(s[i]);
        const float r = a > ceiling ? ceiling / a : 1.0f;
        held = std::min(r, held + (1.0f - held) * release);
        need[i] = held;
    }
    // The lowest need within the look-ahead, then averaged over the same span:
    // every average includes the need of the sample it is applied to, so the
    // ceiling holds exactly, and the gain ramps down ahead of the peak.
    // Sliding minimum over [i, i + ahead] with a monotonic queue (indices
    // whose needs rise from front to back), in one pass from the end.
    std::vector<float> lowest(n);
    std::vector<size_t> queue(n);
    size_t head = 0, tail = 0;
    for (size_t i = n; i-- > 0;) {
        while (tail > head && need[queue[tail - 1]] >= need[i]) --tail;
        queue[tail++] = i;
        while (queue[head] > i + ahead) ++head;
        lowest[i] = need[queue[head]];
    }
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        sum += lowest[i];
        if (i > ahead) sum -= lowest[i - ahead - 1];
        const size_t count = std::min(i, ahead) + 1;
        // Before the window fills, the missing terms count as unity gain.
        const double g = (sum + double(ahead + 1 - count)) / double(ahead + 1);
        s[i] = float(double(s[i]) * std::min(g, double(need[i])));
    }
}

}  // namespace sfx
