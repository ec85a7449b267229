#include <algorithm>
#include <cmath>

#include "recipes.h"

namespace sfx {

namespace {

// A bass enhancer's trick: saturating the low band sets off its harmonics,
// and the ear hears the missing fundamental in them. The harmonics are mixed
// in with their peak at `amount` times the low band's.
void add_presence(std::vector<float>& s, int rate, float amount) {
    svf split, high, low;
    split.set(400, 0.0f, float(rate));
    high.set(900, 0.0f, float(rate));
    low.set(3500, 0.0f, float(rate));
    std::vector<float> bass(s.size());
    float bass_peak = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        bass[i] = split.low(s[i]);
        bass_peak = std::max(bass_peak, std::fabs(bass[i]));
    }
    if (bass_peak <= 0) return;
    float rich_peak = 0;
    for (float& x : bass) {
        const float b = x / bass_peak;
        // Full-wave rectifying adds the even harmonics, tanh the odd ones.
        x = low.low(high.high(std::tanh(6.0f * b) + 1.6f * std::fabs(b)));
        rich_peak = std::max(rich_peak, std::fabs(x));
    }
    if (rich_peak <= 0) return;
    const float gain = amount * bass_peak / rich_peak;
    for (size_t i = 0; i < s.size(); ++i) s[i] += gain * bass[i];
}

}  // namespace

clip render_effect(const effect_def& e) {
    clip c{effect_rate, {}, false};
    for (const layer& l : e.layers) add_voice(c.samples, l.v, c.rate, l.at);
    size_t tail = 0;
    if (e.echo_delay > 0) {
        // Echoes until they have fallen by 60 dB.
        const float repeats = e.echo_feedback > 0 ? std::log(0.001f) / std::log(e.echo_feedback) : 1.0f;
        tail += size_t(e.echo_delay * (repeats + 1.0f) * float(c.rate));
    }
    if (e.reverb_mix > 0) tail += size_t(c.rate) * 2;
    c.samples.resize(c.samples.size() + tail, 0.0f);
    if (e.echo_delay > 0) echo(c.samples, c.rate, e.echo_delay, e.echo_feedback, e.echo_mix);
    if (e.reverb_mix > 0) {
        const auto wet = reverb(c.samples, c.rate, e.reverb_room, 0.4f);
        for (size_t i = 0; i < c.samples.size(); ++i) c.samples[i] += wet[i] * e.reverb_mix;
    }
    if (e.presence > 0) add_presence(c.samples, c.rate, e.presence);
    finish_effect(c);
    return c;
}

}  // namespace sfx
