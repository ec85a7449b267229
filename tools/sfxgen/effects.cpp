// The channel clips of the sound object: interface sounds, battle contacts and
// the jingles of the roster and the result popup.
#include <cmath>

#include "dsp.h"
#include "recipes.h"
#include "sequencer.h"

namespace sfx {

namespace {

float midi(int n) { return note_freq(n); }

// A short square-plus-triangle note, the voice of the jingles.
voice_def jingle_note(float freq, float length, float gain = 0.5f) {
    // Decay takes 0.06 s of `length` and hold the rest: 0.08 leaves 0.02, and 0.06 or less leaves
    // 0. The release of 0.12 s comes on top, so notes placed closer than that run into each other.
    // The triangle partial at ratio 0.5 sounds an octave below. Callers get their own copy and may
    // change its fields before adding it as a layer.
    return {.shape = wave::square, .duty = 0.25f, .freq = freq, .vibrato_depth = 0.15f, .vibrato_rate = 6,
            .vibrato_delay = 0.12f, .attack = 0.004f, .decay = 0.06f, .sustain = 0.55f,
            .hold = std::max(0.0f, length - 0.06f), .release = 0.12f, .lowpass = 4200,
            .partials = {{.ratio = 0.5f, .level = 0.6f, .shape = wave::triangle}}, .gain = gain};
}

// With sustain and hold at 0, the sine is over after about 46 ms and the noise click on its front
// after about 7 ms. No echo or reverb is set, so render_effect adds no tail. The gains here and in
// the other effects count relative to each other, because finish_effect normalises the peak.
clip touch() {
    return render_effect({.layers = {
        {{.shape = wave::sine, .freq = 1320, .pitch_drop = 0.6f, .pitch_drop_time = 0.006f, .attack = 0.0008f,
          .decay = 0.045f, .sustain = 0, .hold = 0, .release = 0.01f, .gain = 0.8f}},
        {{.shape = wave::noise, .freq = 9000, .attack = 0.0005f, .decay = 0.006f, .sustain = 0, .hold = 0,
          .release = 0.002f, .highpass = 2500, .gain = 0.25f, .seed = 3}},
    }});
}

clip levelup() {
    // Rising major arpeggio that lands on a held top note.
    const std::vector<float> steps = {0, 4, 7, 12, 16, 19, 24};
    // Seven steps of 0.06 s take 0.42 s, the same figure as hold and vibrato_delay, so change
    // these together or the vibrato starts during the run. Both layers share the steps and stay an
    // octave apart (72 and 60). For the echo, render_effect works out about 5.7 repeats at
    // feedback 0.3 and adds (5.7 + 1) * 0.09, or about 0.61 s of tail.
    return render_effect({.layers = {
        {{.shape = wave::square, .duty = 0.25f, .freq = midi(72), .vibrato_depth = 0.3f, .vibrato_rate = 7,
          .vibrato_delay = 0.42f, .arp = steps, .arp_step = 0.06f, .attack = 0.003f, .decay = 0.1f,
          .sustain = 0.6f, .hold = 0.42f, .release = 0.3f, .lowpass = 5000, .gain = 0.5f}},
        {{.shape = wave::triangle, .freq = midi(60), .arp = steps, .arp_step = 0.06f, .attack = 0.003f,
          .decay = 0.1f, .sustain = 0.6f, .hold = 0.42f, .release = 0.3f, .gain = 0.5f}},
    }, .echo_delay = 0.09f, .echo_feedback = 0.3f, .echo_mix = 0.3f});
}

clip newhero() {
    // Sparkle sweep, a fanfare run, then a held chord with shimmer on top.
    effect_def e{.echo_delay = 0.11f, .echo_feedback = 0.25f, .echo_mix = 0.25f, .reverb_mix = 0.25f};
    // The noise swells for 0.25 s, up to the moment the first run note starts. finish_effect cuts
    // what comes before the first sample within 10 dB of the clip's peak, so this gain also
    // decides how much of the swell is kept.
    e.layers.push_back({{.shape = wave::noise, .freq = 12000, .attack = 0.25f, .decay = 0.1f, .sustain = 0.3f,
                         .hold = 0.05f, .release = 0.2f, .highpass = 3000, .highpass_sweep = 2, .tremolo_depth = 0.7f,
                         .tremolo_rate = 18, .gain = 0.1f, .seed = 11}});
    const int run[] = {67, 72, 76, 79};
    // Notes start at 0.25, 0.34, 0.43 and 0.52 s; the next slot would be 0.61, and the chord takes
    // over at 0.62. Changing the spacing means moving the 0.62 of the layers below too.
    for (int i = 0; i < 4; ++i) e.layers.push_back({jingle_note(midi(run[i]), 0.08f, 0.45f), 0.25f + 0.09f * i});
    // Four voices add up here, hence a lower gain for each than the 0.45 of the run.
    for (int n : {72, 76, 79, 84}) {
        voice_def v = jingle_note(midi(n), 0.75f, 0.3f);
        v.vibrato_depth = 0.25f;
        e.layers.push_back({v, 0.62f});
    }
    // One pass of the arpeggio takes 0.2 s while decay and hold alone last 0.7 s, so it has to
    // loop to shimmer for the length of the chord.
    e.layers.push_back({{.shape = wave::sine, .freq = midi(96), .arp = {0, 7, 12, 16}, .arp_step = 0.05f, .arp_loop = true,
                         .attack = 0.01f, .decay = 0.2f, .sustain = 0.3f, .hold = 0.5f, .release = 0.3f,
                         .tremolo_depth = 0.5f, .tremolo_rate = 14, .gain = 0.15f},
                        0.62f});
    // A low thump on the same start as the chord, falling in pitch, gives the landing its weight.
    e.layers.push_back({{.shape = wave::sine, .freq = 60, .pitch_drop = 1, .pitch_drop_time = 0.04f,
                         .attack = 0.002f, .decay = 0.4f, .sustain = 0, .hold = 0, .release = 0.05f,
                         .gain = 0.6f},
                        0.62f});
    // The echo needs about 0.66 s of tail and the reverb gets 2 s more; finish_effect then trims
    // whatever has dropped 60 dB below the peak.
    return render_effect(e);
}

// The second note is a fifth higher (88 to 95) and enters at 0.07 s, while the first is still
// decaying. The octave partials have a shorter decay of their own, so the notes start bright and
// end as nearly plain sines.
clip exp_gain() {
    return render_effect({.layers = {
        {{.shape = wave::sine, .freq = midi(88), .attack = 0.002f, .decay = 0.2f, .sustain = 0, .hold = 0,
          .release = 0.02f, .partials = {{.ratio = 2, .level = 0.25f, .decay = 0.05f}}, .gain = 0.6f}},
        {{.shape = wave::sine, .freq = midi(95), .attack = 0.002f, .decay = 0.28f, .sustain = 0, .hold = 0,
          .release = 0.02f, .partials = {{.ratio = 2, .level = 0.25f, .decay = 0.05f}}, .gain = 0.6f}, 0.07f},
    }, .echo_delay = 0.08f, .echo_feedback = 0.3f, .echo_mix = 0.3f});
}

// The jump comes after one arp step, at 0.07 s. Attack, decay and hold add up to 0.151 s, so the
// upper note gets the longer share and the release as well.
clip cube() {
    // The classic coin: a short note jumping up a fourth.
    return render_effect({.layers = {
        {{.shape = wave::square, .duty = 0.5f, .freq = midi(83), .arp = {0, 5}, .arp_step = 0.07f,
          .attack = 0.001f, .decay = 0.05f, .sustain = 0.5f, .hold = 0.1f, .release = 0.16f, .lowpass = 6000,
          .gain = 0.5f}},
    }});
}

clip gameover() {
    // Slow falling line that ends on a wobbling low note.
    effect_def e{.reverb_mix = 0.15f};
    const int line[] = {67, 66, 65};
    // Starts at 0, 0.3 and 0.6 s, one semitone lower each time; the last note carries on the
    // pattern with 64 at 0.9 s. At 0.22 s plus the release, a note slightly overlaps the next.
    for (int i = 0; i < 3; ++i) {
        voice_def v = jingle_note(midi(line[i]), 0.22f, 0.45f);
        v.duty = 0.5f;
        v.lowpass = 2200;
        e.layers.push_back({v, 0.3f * i});
    }
    // Built from the same jingle voice so it belongs to the line, then changed: a longer release,
    // stronger vibrato, and a negative slide and lowpass_sweep that let pitch and brightness sink
    // while it is held.
    voice_def last = jingle_note(midi(64), 0.9f, 0.45f);
    last.duty = 0.5f;
    last.lowpass = 2200;
    last.lowpass_sweep = -1.2f;
    last.vibrato_depth = 0.6f;
    last.vibrato_rate = 5;
    last.vibrato_delay = 0.15f;
    last.slide = -0.08f;
    last.release = 0.4f;
    e.layers.push_back({last, 0.9f});
    return render_effect(e);
}

// The sine and the triangle are an octave apart (79 and 67) and share slide, arp and arp_step; if
// one of these differed, the two would drift out of parallel. The four steps take 0.28 s, well
// inside the 0.47 s of attack, decay and hold, so the top note rings on. The high-passed noise
// adds the shimmer and follows no pitch.
clip heal() {
    return render_effect({.layers = {
        {{.shape = wave::sine, .freq = midi(79), .slide = 0.4f, .vibrato_depth = 0.2f, .vibrato_rate = 8,
          .arp = {0, 4, 7, 12}, .arp_step = 0.07f, .attack = 0.02f, .decay = 0.15f, .sustain = 0.5f,
          .hold = 0.3f, .release = 0.3f, .partials = {{.ratio = 2, .level = 0.2f}}, .gain = 0.5f}},
        {{.shape = wave::triangle, .freq = midi(67), .slide = 0.4f, .arp = {0, 4, 7, 12}, .arp_step = 0.07f,
          .attack = 0.02f, .decay = 0.15f, .sustain = 0.4f, .hold = 0.3f, .release = 0.3f, .gain = 0.35f}},
        {{.shape = wave::noise, .freq = 14000, .attack = 0.15f, .decay = 0.2f, .sustain = 0.2f, .hold = 0.1f,
          .release = 0.3f, .highpass = 5000, .tremolo_depth = 0.7f, .tremolo_rate = 16, .gain = 0.12f,
          .seed = 21}},
    }, .echo_delay = 0.1f, .echo_feedback = 0.25f, .echo_mix = 0.25f});
}

// The partial at ratio 1.012 puts a second saw at about 334 Hz beside the 330 Hz one, a beat of
// some 4 Hz that slows as both slide down. The presence step runs after the reverb and adds
// harmonics of the low band at 0.9 of its peak, so the 110 Hz sine can still be made out where
// deep bass is lost.
clip slow() {
    // Tape-stop: everything winds down as time slows.
    return render_effect({.layers = {
        {{.shape = wave::saw, .freq = 330, .slide = -2.4f, .attack = 0.01f, .decay = 0.2f, .sustain = 0.6f,
          .hold = 0.35f, .release = 0.25f, .lowpass = 3000, .lowpass_res = 0.3f, .lowpass_sweep = -3,
          .partials = {{.ratio = 1.012f, .level = 0.7f, .shape = wave::saw}}, .gain = 0.35f}},
        {{.shape = wave::sine, .freq = 110, .slide = -1.5f, .attack = 0.01f, .decay = 0.2f, .sustain = 0.7f,
          .hold = 0.35f, .release = 0.25f, .gain = 0.6f}},
        {{.shape = wave::noise, .freq = 9000, .attack = 0.005f, .decay = 0.3f, .sustain = 0.2f, .hold = 0.1f,
          .release = 0.2f, .lowpass = 5000, .lowpass_sweep = -4, .gain = 0.25f, .seed = 5}},
    }, .reverb_mix = 0.3f, .presence = 0.9f});
}

// The square's pitch and the noise's low-pass cutoff both rise, which ties tone and swish into one
// upward movement. The noise has the slower attack, 0.02 s against 0.003 s, so the tone leads.
clip jump() {
    return render_effect({.layers = {
        {{.shape = wave::square, .duty = 0.3f, .freq = 170, .slide = 3.2f, .attack = 0.003f, .decay = 0.06f,
          .sustain = 0.5f, .hold = 0.08f, .release = 0.1f, .lowpass = 3500, .gain = 0.45f}},
        {{.shape = wave::noise, .freq = 9000, .attack = 0.02f, .decay = 0.1f, .sustain = 0.2f, .hold = 0.05f,
          .release = 0.1f, .lowpass = 1200, .lowpass_sweep = 3, .gain = 0.35f, .seed = 7}},
    }});
}

clip portal() {
    return render_effect({.layers = {
        {{.shape = wave::sine, .freq = 260, .slide = 1.4f, .vibrato_depth = 2, .vibrato_rate = 9,
          .arp = {0, 7, 12}, .arp_step = 0.05f, .arp_loop = true, .attack = 0.05f, .decay = 0.2f, .sustain = 0.6f, .hold = 0.45f,
          .release = 0.35f, .partials = {{.ratio = 1.5f, .level = 0.3f}}, .gain = 0.45f}},
        {{.shape = wave::triangle, .freq = 520, .slide = 1.2f, .vibrato_depth = 1, .vibrato_rate = 6,
          .attack = 0.1f, .decay = 0.2f, .sustain = 0.5f, .hold = 0.4f, .release = 0.35f, .tremolo_depth = 0.6f,
          .tremolo_rate = 12, .gain = 0.3f}},
        {{.shape = wave::noise, .freq = 6000, .attack = 0.3f, .decay = 0.2f, .sustain = 0.3f, .hold = 0.2f,
          .release = 0.3f, .lowpass = 800, .lowpass_res = 0.6f, .lowpass_sweep = 2.5f, .gain = 0.12f, .seed = 9}},
    }, .reverb_mix = 0.45f, .reverb_room = 0.7f});
}

// The four layers start together with the same 1 ms attack, so they are heard as one impact and
// not as separate sounds. The two noise layers use different seeds; with equal ones they would be
// the same noise filtered twice. A presence of 1 adds harmonics with the same peak as the low
// band.
clip step() {
    // A low thud with a knock on top, so a small speaker still hears the
    // landing, and a little room after it.
    return render_effect({.layers = {
        {{.shape = wave::sine, .freq = 95, .pitch_drop = 1, .pitch_drop_time = 0.015f, .attack = 0.001f,
          .decay = 0.26f, .sustain = 0, .hold = 0, .release = 0.02f, .gain = 0.38f}},
        {{.shape = wave::triangle, .freq = 330, .pitch_drop = 0.8f, .pitch_drop_time = 0.01f, .attack = 0.001f,
          .decay = 0.2f, .sustain = 0, .hold = 0, .release = 0.01f,
          .partials = {{.ratio = 2.3f, .level = 0.5f, .decay = 0.05f}}, .gain = 0.5f}},
        {{.shape = wave::noise, .freq = 4000, .attack = 0.001f, .decay = 0.08f, .sustain = 0, .hold = 0,
          .release = 0.01f, .lowpass = 700, .gain = 0.4f, .seed = 13}},
        {{.shape = wave::noise, .freq = 12000, .attack = 0.001f, .decay = 0.1f, .sustain = 0, .hold = 0,
          .release = 0.01f, .formants = {{.from = 1900, .to = 1100, .resonance = 0.7f}}, .gain = 0.55f,
          .seed = 14}},
    }, .reverb_mix = 0.25f, .reverb_room = 0.35f, .presence = 1.0f});
}

// The negative pitch_drop makes the note start below 240 Hz and spring up, where the thuds use a
// positive one to fall. At 18 cycles a second, the 0.18 s decay holds about three wobbles.
clip bounce() {
    // Rubbery boing: starts low, springs up and wobbles.
    return render_effect({.layers = {
        {{.shape = wave::triangle, .freq = 240, .pitch_drop = -0.7f, .pitch_drop_time = 0.025f,
          .vibrato_depth = 1.2f, .vibrato_rate = 18, .attack = 0.001f, .decay = 0.18f, .sustain = 0, .hold = 0,
          .release = 0.02f, .partials = {{.ratio = 2, .level = 0.2f}}, .gain = 0.8f}},
        {{.shape = wave::noise, .freq = 6000, .attack = 0.0005f, .decay = 0.012f, .sustain = 0, .hold = 0,
          .release = 0.003f, .lowpass = 2500, .gain = 0.3f, .seed = 15}},
    }, .presence = 1.1f});
}

// The second bubble is higher (880 against 620 Hz), shorter and quieter, and starts at 0.07 s,
// before the first has finished its 0.12 s decay.
clip pop() {
    // A bubble bursting, and the little one after it.
    return render_effect({.layers = {
        {{.shape = wave::sine, .freq = 620, .pitch_drop = -1.2f, .pitch_drop_time = 0.015f, .attack = 0.001f,
          .decay = 0.12f, .sustain = 0, .hold = 0, .release = 0.01f, .partials = {{.ratio = 2, .level = 0.3f, .decay = 0.03f}},
          .gain = 0.8f}},
        {{.shape = wave::noise, .freq = 12000, .attack = 0.0005f, .decay = 0.01f, .sustain = 0, .hold = 0,
          .release = 0.002f, .highpass = 3000, .gain = 0.3f, .seed = 17}},
        {{.shape = wave::sine, .freq = 880, .pitch_drop = -1.0f, .pitch_drop_time = 0.01f, .attack = 0.001f,
          .decay = 0.08f, .sustain = 0, .hold = 0, .release = 0.01f, .gain = 0.45f}, 0.07f},
    }, .reverb_mix = 0.15f, .reverb_room = 0.3f});
}

// The strongly negative lowpass_sweep closes the noise from 5000 Hz downwards, so a bright slap
// turns dull while the square drops in pitch beneath it. Both are over in about 0.14 s.
clip hit() {
    return render_effect({.layers = {
        {{.shape = wave::noise, .freq = 7000, .attack = 0.001f, .decay = 0.12f, .sustain = 0, .hold = 0,
          .release = 0.02f, .lowpass = 5000, .lowpass_sweep = -6, .gain = 0.6f, .seed = 19}},
        {{.shape = wave::square, .duty = 0.4f, .freq = 180, .pitch_drop = 1.5f, .pitch_drop_time = 0.02f,
          .attack = 0.001f, .decay = 0.1f, .sustain = 0, .hold = 0, .release = 0.02f, .lowpass = 2200,
          .gain = 0.5f}},
    }});
}

clip buzz() {
    // Two short low pulses: "no".
    effect_def e;
    // A pulse lasts 0.145 s from attack to release and the next starts at 0.17, leaving a gap of
    // 25 ms. A longer hold would close it and merge the two into one buzz.
    for (float at : {0.0f, 0.17f}) {
        e.layers.push_back({{.shape = wave::saw, .freq = 140, .attack = 0.005f, .decay = 0.02f, .sustain = 0.8f,
                             .hold = 0.1f, .release = 0.02f, .lowpass = 2800,
                             .partials = {{.ratio = 1.02f, .level = 0.8f, .shape = wave::square}},
                             .gain = 0.4f},
                            at});
    }
    // The pulses sit at 140 Hz, so harmonics are added at half the low band's peak to carry them
    // on small speakers.
    e.presence = 0.5f;
    return render_effect(e);
}

// The bell enters at 0.09 s, just as the arpeggio reaches its third step (2 * 0.045), and on the
// same note: 84 + 12 = 96. A change to arp_step or to the base note has to be carried over to the
// bell. Its partial at 2.76 is inharmonic and fades first, as on struck metal.
clip combo() {
    return render_effect({.layers = {
        {{.shape = wave::noise, .freq = 8000, .attack = 0.001f, .decay = 0.06f, .sustain = 0, .hold = 0,
          .release = 0.01f, .lowpass = 6000, .gain = 0.4f, .seed = 23}},
        {{.shape = wave::square, .duty = 0.25f, .freq = midi(84), .arp = {0, 7, 12}, .arp_step = 0.045f,
          .attack = 0.002f, .decay = 0.08f, .sustain = 0.5f, .hold = 0.14f, .release = 0.22f, .lowpass = 7000,
          .gain = 0.35f}},
        {{.shape = wave::sine, .freq = midi(96), .attack = 0.001f, .decay = 0.4f, .sustain = 0, .hold = 0,
          .release = 0.02f, .partials = {{.ratio = 2.76f, .level = 0.3f, .decay = 0.1f}}, .gain = 0.35f}, 0.09f},
    }, .echo_delay = 0.07f, .echo_feedback = 0.3f, .echo_mix = 0.3f});
}

// The ratios 2.76, 5.40 and 8.93 are those of a freely vibrating metal bar. On 470 Hz they fall at
// about 1297, 2538 and 4197 Hz, below the 7000 Hz low-pass. The higher the partial, the shorter
// its decay, so the clang starts bright and ends on its lowest tone.
clip guard() {
    // Shield clang: inharmonic partials that die away at their own pace.
    return render_effect({.layers = {
        {{.shape = wave::triangle, .freq = 470, .attack = 0.001f, .decay = 0.45f, .sustain = 0, .hold = 0,
          .release = 0.02f, .lowpass = 7000,
          .partials = {{.ratio = 2.76f, .level = 0.6f, .decay = 0.15f},
                       {.ratio = 5.40f, .level = 0.4f, .decay = 0.07f},
                       {.ratio = 8.93f, .level = 0.25f, .decay = 0.04f}},
          .gain = 0.55f}},
        {{.shape = wave::noise, .freq = 12000, .attack = 0.001f, .decay = 0.05f, .sustain = 0, .hold = 0,
          .release = 0.01f, .highpass = 2500, .gain = 0.4f, .seed = 25}},
        {{.shape = wave::sine, .freq = 120, .pitch_drop = 0.8f, .pitch_drop_time = 0.02f, .attack = 0.001f,
          .decay = 0.1f, .sustain = 0, .hold = 0, .release = 0.01f, .gain = 0.5f}},
    }, .reverb_mix = 0.15f});
}

clip win() {
    // Victory fanfare: a run up, a short pause, a triplet and a held chord.
    effect_def e{.echo_delay = 0.12f, .echo_feedback = 0.2f, .echo_mix = 0.2f, .reverb_mix = 0.2f};
    const int run[] = {72, 76, 79, 84};
    // Starts at 0, 0.11, 0.22 and 0.33 s. The last note has died away by about 0.55, which leaves
    // a short rest before the triplet at 0.62.
    for (int i = 0; i < 4; ++i) e.layers.push_back({jingle_note(midi(run[i]), 0.09f), 0.11f * i});
    const int triplet[] = {79, 81, 83};
    // Starts at 0.62, 0.71 and 0.80 s, leading into the chord at 0.9. A length of 0.06 leaves no
    // hold in jingle_note, so these are quick taps.
    for (int i = 0; i < 3; ++i) e.layers.push_back({jingle_note(midi(triplet[i]), 0.06f), 0.62f + 0.09f * i});
    for (int n : {84, 76, 79}) {
        // The top note gets twice the gain of the other two, so the melody ends on 84 and the
        // chord only fills in below. The order of the notes makes no difference, as layers are
        // summed.
        voice_def v = jingle_note(midi(n), 0.8f, n == 84 ? 0.5f : 0.25f);
        v.vibrato_depth = 0.3f;
        v.release = 0.35f;
        e.layers.push_back({v, 0.9f});
    }
    // Low thumps under the first note and under the chord; the second time must follow the chord
    // if that moves.
    for (float at : {0.0f, 0.9f}) {
        e.layers.push_back({{.shape = wave::sine, .freq = 65, .pitch_drop = 0.8f, .pitch_drop_time = 0.05f,
                             .attack = 0.002f, .decay = 0.45f, .sustain = 0, .hold = 0, .release = 0.05f,
                             .gain = 0.6f},
                            at});
    }
    return render_effect(e);
}

// The formant climbs from 700 to 3200 Hz and makes the noise swish upwards, while the square's
// negative pitch_drop snaps up from below in 0.03 s. The noise is the longer part at about 0.13 s.
clip default_attack() {
    // Slingshot release: an elastic snap and a swish.
    return render_effect({.layers = {
        {{.shape = wave::noise, .freq = 10000, .attack = 0.01f, .decay = 0.1f, .sustain = 0, .hold = 0,
          .release = 0.02f, .formants = {{.from = 700, .to = 3200, .resonance = 0.7f}}, .gain = 0.7f,
          .seed = 27}},
        {{.shape = wave::square, .duty = 0.35f, .freq = 520, .pitch_drop = -1.3f, .pitch_drop_time = 0.03f,
          .attack = 0.001f, .decay = 0.08f, .sustain = 0, .hold = 0, .release = 0.01f, .lowpass = 3000,
          .gain = 0.35f}},
    }});
}

// A saw is rich in harmonics, which gives the two formants something to shape into a vowel. Both
// move down along with the pitch, so it sounds like a voice giving way; the 90 Hz sine is the
// thump of the blow.
clip default_damage() {
    return render_effect({.layers = {
        {{.shape = wave::saw, .freq = 260, .slide = -1.2f, .attack = 0.005f, .decay = 0.08f, .sustain = 0.5f,
          .hold = 0.06f, .release = 0.08f,
          .formants = {{.from = 650, .to = 450, .resonance = 0.8f}, {.from = 1100, .to = 900, .resonance = 0.8f}},
          .gain = 0.9f}},
        {{.shape = wave::sine, .freq = 90, .pitch_drop = 1, .pitch_drop_time = 0.015f, .attack = 0.001f,
          .decay = 0.1f, .sustain = 0, .hold = 0, .release = 0.01f, .gain = 0.6f}},
    }});
}

// Rain: a dark periodic noise bed (noise addressed by position in the loop,
// low-passed twice so it sits under the music's treble rather than over it)
// that swells in slow gusts, and over it droplets one can pick out: water
// "plinks" (a sine whose pitch rises as the bubble closes), taps on leaves
// and a few heavy drops close by. Rendered as two passes like the music so the
// filters' state and the drops' tails wrap around.
clip rain() {
    const int rate = music_rate;
    const float seconds = 12.0f;
    const size_t loop_len = size_t(float(rate) * seconds);
    // Two passes of 529200 samples and a second to spare for tails that run past the end.
    // finish_loop keeps just the second pass.
    std::vector<float> buf(2 * loop_len + size_t(rate), 0.0f);
    for (size_t i = 0; i < buf.size(); ++i) {
        // Position within the loop, so sample i and sample i + loop_len get the same noise and the
        // same gust.
        const size_t p = i % loop_len;
        const float phase = 2.0f * pi * float(p) / float(loop_len);
        // The sines make 2 and 5 whole cycles per loop, so the level meets itself at the seam. The
        // gust stays between 0.5 and 1.0.
        const float gust = 0.75f + 0.15f * std::sin(phase * 2.0f) + 0.1f * std::sin(phase * 5.0f + 1.0f);
        buf[i] = hash_noise(uint32_t(p), 31) * 0.5f * gust;
    }
    svf low_a, low_b, high;
    low_a.set(1100, 0.0f, float(rate));
    low_b.set(1600, 0.0f, float(rate));
    high.set(120, 0.0f, float(rate));
    // The filters start from silence, and the first pass gives them time to settle. The second
    // then begins in practically the state it ends in, which is why the bed joins up without a
    // click.
    for (float& x : buf) x = high.high(low_b.low(low_a.low(x)));

    // A fixed seed scatters the drops the same way on each run. The loops below draw from this one
    // source, so adding or removing a draw changes the drops that come after it.
    noise_source pick(33);
    std::vector<float> drop;
    // Renders a drop once and mixes it into both passes at the same position. A drop at 11.99 s
    // that lasts 0.03 s runs 0.02 s into the second pass from its first copy, which is the tail
    // the loop needs at its start. The second copy continues into the spare second, and the bound
    // check drops what doesn't fit.
    auto place = [&](const voice_def& v, float at) {
        drop.clear();
        add_voice(drop, v, rate, 0.0);
        const size_t start = size_t(at * float(rate));
        for (size_t pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < drop.size() && start + pass * loop_len + i < buf.size(); ++i)
                buf[start + pass * loop_len + i] += drop[i];
    };
    // Maps the noise from [-1, 1) to [0, 1), so a position drawn with it stays below 12 s.
    const auto uniform = [&] { return pick.next() * 0.5f + 0.5f; };
    // About eight plinks a second at scattered distances.
    for (int d = 0; d < int(seconds * 8); ++d) {
        // One draw sets both decay and gain, so nearer drops ring longer and louder. Squaring it
        // in the gain keeps loud ones rare: 0.5 gives 0.10, while values near 1 approach 0.25.
        const float near = uniform();
        place({.shape = wave::sine, .freq = 700 + 900 * uniform(), .slide = 3.5f, .attack = 0.001f,
               .decay = 0.02f + 0.03f * near, .sustain = 0, .hold = 0, .release = 0.008f,
               .gain = 0.05f + 0.2f * near * near},
              uniform() * seconds);
    }
    // Taps on leaves: short, soft, mid-band.
    for (int d = 0; d < int(seconds * 14); ++d) {
        // The 168 taps use seeds 300 to 467, so their noise differs from tap to tap and stays
        // clear of the splashes, which start at 500.
        place({.shape = wave::noise, .freq = 9000, .attack = 0.0005f, .decay = 0.006f, .sustain = 0, .hold = 0,
               .release = 0.003f, .formants = {{.from = 1300, .to = 900, .resonance = 0.6f}},
               .gain = 0.06f + 0.1f * uniform(), .seed = uint32_t(300 + d)},
              uniform() * seconds);
    }
    // Now and then a heavy drop close by: a low plop with a splash.
    for (int d = 0; d < int(seconds / 1.5f); ++d) {
        // Drawn once and kept, as the splash has to follow its own plop by 4 ms.
        const float at = uniform() * seconds;
        place({.shape = wave::sine, .freq = 320 + 160 * uniform(), .slide = 2.5f, .pitch_drop = -0.3f,
               .pitch_drop_time = 0.01f, .attack = 0.001f, .decay = 0.06f, .sustain = 0, .hold = 0,
               .release = 0.01f, .gain = 0.3f},
              at);
        place({.shape = wave::noise, .freq = 9000, .attack = 0.001f, .decay = 0.03f, .sustain = 0, .hold = 0,
               .release = 0.01f, .lowpass = 2500, .gain = 0.12f, .seed = uint32_t(500 + d)},
              at + 0.004f);
    }
    // Takes the second pass, normalises it and rotates it to start on a quiet sign change within
    // the first 30 ms. The buffer is moved because it holds about 1.1 million floats and is not
    // used again.
    return finish_loop(std::move(buf), loop_len, rate);
}

}  // namespace

// The table that ties a clip's path and description to the function that renders it. The functions
// are named, not called, so building the list renders nothing. Entries without a category take the
// default of recipe. A new clip needs its function above and a row here, or nothing in this list
// leads to it.
std::vector<recipe> channel_recipes() {
    return {
        {"sound/sfx/touch", "button press: a soft short tick", touch, category::ui},
        {"sound/sfx/levelup", "roster level up: rising arpeggio to a held note", levelup, category::reward},
        {"sound/sfx/newhero", "roster new unit: sparkle sweep, fanfare run and chord", newhero, category::stinger},
        {"sound/sfx/exp", "roster experience gain: two-note sparkle", exp_gain, category::reward},
        {"sound/sfx/cube", "currency pickup: coin blip jumping a fourth", cube, category::reward},
        {"sound/sfx/gameover", "defeat: slow falling line ending on a wobbling low note", gameover, category::stinger},
        {"sound/sfx/heal", "unit healed: shimmering rising arpeggio", heal, category::reward},
        {"sound/sfx/slow", "slow motion begins: tape-stop wind-down", slow},
        {"sound/sfx/jump", "unit launched: rising bwoop and swish", jump},
        {"sound/sfx/portal", "portal opens: warbling magic swirl", portal},
        {"sound/sfx/step", "landing: short low thud", step},
        {"sound/sfx/bounce", "unit bounces off a wall or monster: rubbery boing", bounce},
        {"sound/sfx/pop", "unit projectile runs out: bubble pop", pop},
        {"sound/sfx/hit", "projectile impact: thwack", hit},
        {"sound/sfx/buzz", "warning and refusal: two low buzzes", buzz, category::ui},
        {"sound/sfx/rain", "rain weather: seamless 12 s loop of a dark bed with droplets", rain, category::ambience},
        {"sound/sfx/combo", "combo strike: hit, bright arpeggio and bell", combo, category::reward},
        {"sound/sfx/guard", "shield blocks a shot: metallic clang", guard},
        {"sound/sfx/win", "stage clear: victory fanfare", win, category::stinger},
        {"sound/sfx/attack", "default unit attack: slingshot snap and swish", default_attack},
        {"sound/sfx/damage", "default unit hurt: short oof with a thump", default_damage, category::voice},
    };
}

}  // namespace sfx
