/*
 * Renders one voice sample by sample and adds it to a buffer that may already hold others. The
 * oscillator and its partials share one pitch curve, and their sum passes through formants,
 * low-pass, high-pass, saturation and tremolo in that order. The envelope comes last, so a fading
 * note keeps the same amount of saturation.
 */
#include "voice.h"

#include <algorithm>
#include <cmath>

namespace sfx {

namespace {

// Each stage subtracts its length from `t` and passes on the rest, so a stage of zero length is
// skipped without dividing by zero. The decay is a squared curve: with sustain 0.6 and no punch it
// stands at 0.7 halfway.
float envelope(const voice_def& v, float t) {
    const float attack = std::max(v.attack, 1e-4f);
    if (t < attack) return t / attack;
    t -= attack;
    if (t < v.decay) {
        const float u = t / v.decay;
        const float level = v.sustain + (1.0f - v.sustain) * (1.0f - u) * (1.0f - u);
        return level * (1.0f + v.punch * (1.0f - u));
    }
    t -= v.decay;
    if (t < v.hold) return v.sustain;
    t -= v.hold;
    if (t < v.release) {
        const float u = 1.0f - t / v.release;
        return v.sustain * u * u;
    }
    return 0.0f;
}

float pitch_at(const voice_def& v, float t) {
    const float tp = v.repeat > 0 ? std::fmod(t, v.repeat) : t;
    float octaves = v.slide * tp + 0.5f * v.slide_accel * tp * tp;
    if (v.pitch_drop != 0) octaves += v.pitch_drop * std::exp(-tp / std::max(v.pitch_drop_time, 1e-4f));
    // The limits hold for slide and drop alone; arpeggio and vibrato are applied afterwards and
    // may go beyond them. Vibrato also runs on `t`, not `tp`, so a repeat does not restart it.
    float f = std::clamp(v.freq * std::exp2(octaves), v.freq_min, v.freq_max);
    if (!v.arp.empty()) {
        size_t step = size_t(tp / std::max(v.arp_step, 1e-3f));
        step = v.arp_loop ? step % v.arp.size() : std::min(step, v.arp.size() - 1);
        f *= std::exp2(v.arp[step] / 12.0f);
    }
    if (v.vibrato_depth > 0 && t > v.vibrato_delay) {
        const float since = t - v.vibrato_delay;
        const float fade = std::min(1.0f, since / 0.1f);
        f *= std::exp2(v.vibrato_depth * fade * std::sin(2.0f * pi * v.vibrato_rate * since) / 12.0f);
    }
    return f;
}

}  // namespace

void add_voice(std::vector<float>& out, const voice_def& v, int rate, double start_s, float gain) {
    const size_t start = size_t(std::llround(std::max(0.0, start_s) * rate));
    const size_t count = size_t(std::ceil(v.length() * float(rate))) + 1;
    if (out.size() < start + count) out.resize(start + count, 0.0f);

    oscillator main_osc(v.seed);
    std::vector<oscillator> partial_osc;
    // Partials get seeds of their own, so a noise partial does not simply double the main noise.
    for (size_t i = 0; i < v.partials.size(); ++i) partial_osc.emplace_back(v.seed + 101u * uint32_t(i + 1));
    svf lowpass, highpass;
    std::vector<svf> formant_filters(v.formants.size());
    // Dividing by this brings an input of 1 back to exactly 1, whatever the drive, so more drive
    // thickens the tone without raising its peak level.
    const float drive_norm = v.drive > 0 ? std::tanh(1.0f + 4.0f * v.drive) : 1.0f;
    const float level = v.gain * gain;
    const float length = v.length();

    // Partials fade by a constant factor per sample.
    std::vector<float> partial_amp, partial_fade;
    for (const partial& pa : v.partials) {
        partial_amp.push_back(pa.level);
        // For a decay of 0.05 s at 44100 Hz the factor is exp(-1/2205), which after 2205 samples
        // has multiplied up to 1/e.
        partial_fade.push_back(pa.decay > 0 ? std::exp(-1.0f / (pa.decay * float(rate))) : 1.0f);
    }
    float f = v.freq;
    for (size_t i = 0; i < count; ++i) {
        const float t = float(i) / float(rate);
        const float env = envelope(v, t);
        // Pitch moves slowly next to the sample rate; every 4 samples is
        // plenty and spares most of the exponentials.
        if (i % 4 == 0) f = pitch_at(v, t);
        const float duty = std::clamp(v.duty + v.duty_sweep * t, 0.05f, 0.95f);

        float s = main_osc.tick(v.shape, f, duty, float(rate));
        for (size_t p = 0; p < v.partials.size(); ++p) {
            s += partial_amp[p] * partial_osc[p].tick(v.partials[p].shape, f * v.partials[p].ratio, duty, float(rate));
            partial_amp[p] *= partial_fade[p];
        }

        // Filter coefficients change slowly; refresh them every 8 samples.
        if (i % 8 == 0) {
            if (v.lowpass > 0) lowpass.set(v.lowpass * std::exp2(v.lowpass_sweep * t), v.lowpass_res, float(rate));
            if (v.highpass > 0) highpass.set(v.highpass * std::exp2(v.highpass_sweep * t), 0.0f, float(rate));
            const float u = length > 0 ? std::min(1.0f, t / length) : 0.0f;
            for (size_t k = 0; k < v.formants.size(); ++k) {
                const formant& fo = v.formants[k];
                formant_filters[k].set(fo.from + (fo.to - fo.from) * u, fo.resonance, float(rate));
            }
        }
        if (!v.formants.empty()) {
            float sum = 0;
            for (size_t k = 0; k < v.formants.size(); ++k) sum += v.formants[k].gain * formant_filters[k].band(s);
            s = sum;
        }
        if (v.lowpass > 0) s = lowpass.low(s);
        if (v.highpass > 0) s = highpass.high(s);
        if (v.drive > 0) s = std::tanh(s * (1.0f + 4.0f * v.drive)) / drive_norm;
        if (v.tremolo_depth > 0)
            s *= 1.0f - v.tremolo_depth * (0.5f - 0.5f * std::cos(2.0f * pi * v.tremolo_rate * t));

        out[start + i] += s * env * level;
    }
}

}  // namespace sfx
