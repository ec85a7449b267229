// One synthesised voice in the manner of sfxr: an oscillator (plus optional
// extra partials) with pitch slides, vibrato and arpeggio, an ADSR envelope and
// filters. Effects layer a few voices; music plays one voice per note.
#pragma once

#include <cstdint>
#include <vector>

#include "dsp.h"

namespace sfx {

// An extra oscillator locked to the voice's pitch, e.g. an octave for organ,
// 2.76 for a bell, 1.007 for a chorus-like detune.
struct partial {
    float ratio = 2;
    float level = 0.5f;
    wave shape = wave::sine;
    float decay = 0;  // seconds for the partial to fade by 1/e; 0 keeps it
};

// A vowel-like band-pass, swept linearly from `from` to `to` Hz over the voice.
struct formant {
    float from = 700;
    float to = 700;
    float resonance = 0.8f;
    float gain = 1;
};

struct voice_def {
    wave shape = wave::square;
    float duty = 0.5f;        // square duty cycle
    float duty_sweep = 0;     // per second

    float freq = 440;         // Hz at the start
    float slide = 0;          // octaves per second
    float slide_accel = 0;    // octaves per second squared
    float freq_min = 20;      // the slide stops here
    float freq_max = 16000;
    float pitch_drop = 0;     // octaves above `freq` at the start, decaying away (kicks, pews)
    float pitch_drop_time = 0.02f;  // seconds for the drop to fall by 1/e

    float vibrato_depth = 0;  // semitones
    float vibrato_rate = 6;   // Hz
    float vibrato_delay = 0;  // seconds before vibrato fades in

    std::vector<float> arp{}; // semitone offsets, one every arp_step seconds
    float arp_step = 0.05f;
    bool arp_loop = false;    // cycle the offsets; otherwise stay on the last
    float repeat = 0;         // seconds; restarts pitch and arpeggio (sfxr repeat)

    float attack = 0.002f;    // seconds
    float decay = 0.05f;      // seconds from peak to sustain level
    float sustain = 0.6f;     // level 0..1
    float hold = 0.05f;       // seconds at the sustain level
    float release = 0.08f;    // seconds
    float punch = 0;          // extra level at the start of the decay, 0..1

    float lowpass = 0;        // Hz, 0 = off
    float lowpass_res = 0;
    float lowpass_sweep = 0;  // octaves per second
    float highpass = 0;       // Hz, 0 = off
    float highpass_sweep = 0; // octaves per second
    std::vector<formant> formants{};  // replaces the raw tone with their sum

    float tremolo_depth = 0;  // 0..1 amplitude modulation (growls, flutter)
    float tremolo_rate = 0;   // Hz
    float drive = 0;          // soft saturation amount, 0 = clean

    std::vector<partial> partials{};
    float gain = 1;
    uint32_t seed = 1;        // noise seed

    float length() const { return attack + decay + hold + release; }
};

// Renders the voice and adds it into `out` from sample `start` on; `out`
// grows as needed.
void add_voice(std::vector<float>& out, const voice_def& v, int rate, double start_s, float gain = 1);

}  // namespace sfx
