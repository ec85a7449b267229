// The music loops: the title theme and one battle theme per map. Written to be
// easy on the ear over a long session: soft timbres, mid tempos, gentle drums.
#include <algorithm>
#include <string>

#include "recipes.h"
#include "sequencer.h"

namespace sfx {

namespace {

// ---------------------------------------------------------------- Instruments

float hold_for(float length, float attack_decay) { return std::max(0.0f, length - attack_decay); }

voice_def soft_lead(float f, float len) {
    return {.shape = wave::triangle, .freq = f, .vibrato_depth = 0.2f, .vibrato_rate = 5.5f, .vibrato_delay = 0.18f,
            .attack = 0.012f, .decay = 0.1f, .sustain = 0.7f, .hold = hold_for(len * 0.9f, 0.11f), .release = 0.12f,
            .lowpass = 3200, .partials = {{.ratio = 1, .level = 0.18f, .shape = wave::square}}};
}

voice_def pluck(float f, float) {
    return {.shape = wave::square, .duty = 0.25f, .freq = f, .attack = 0.002f, .decay = 0.22f, .sustain = 0,
            .hold = 0, .release = 0.02f, .lowpass = 2400, .lowpass_sweep = -2,
            .partials = {{.ratio = 1, .level = 0.6f, .shape = wave::triangle}}};
}

voice_def pad(float f, float len) {
    return {.shape = wave::saw, .freq = f, .vibrato_depth = 0.08f, .vibrato_rate = 4, .attack = 0.25f, .decay = 0.3f,
            .sustain = 0.7f, .hold = hold_for(len, 0.55f), .release = 0.45f, .lowpass = 1300,
            .partials = {{.ratio = 1.006f, .level = 0.8f, .shape = wave::saw}}};
}

voice_def dark_pad(float f, float len) {
    voice_def v = pad(f, len);
    v.lowpass = 800;
    v.attack = 0.4f;
    return v;
}

voice_def bass(float f, float len) {
    return {.shape = wave::triangle, .freq = f, .attack = 0.004f, .decay = 0.08f, .sustain = 0.7f,
            .hold = hold_for(len * 0.85f, 0.084f), .release = 0.06f, .lowpass = 900,
            .partials = {{.ratio = 1, .level = 0.25f, .shape = wave::square}, {.ratio = 0.5f, .level = 0.3f}}};
}

voice_def round_bass(float f, float len) {
    return {.shape = wave::sine, .freq = f, .attack = 0.004f, .decay = 0.15f, .sustain = 0.6f,
            .hold = hold_for(len * 0.9f, 0.154f), .release = 0.1f, .partials = {{.ratio = 2, .level = 0.2f}}};
}

voice_def saw_bass(float f, float len) {
    return {.shape = wave::saw, .freq = f, .attack = 0.003f, .decay = 0.1f, .sustain = 0.5f,
            .hold = hold_for(len * 0.7f, 0.103f), .release = 0.05f, .lowpass = 700, .lowpass_res = 0.3f,
            .partials = {{.ratio = 0.5f, .level = 0.5f, .shape = wave::sine}}};
}

voice_def marimba(float f, float) {
    return {.shape = wave::sine, .freq = f, .attack = 0.001f, .decay = 0.35f, .sustain = 0, .hold = 0,
            .release = 0.02f, .partials = {{.ratio = 3.93f, .level = 0.35f, .decay = 0.025f}}};
}

voice_def steel_drum(float f, float len) {
    return {.shape = wave::sine, .freq = f, .attack = 0.003f, .decay = 0.2f, .sustain = 0.35f,
            .hold = hold_for(len * 0.7f, 0.2f), .release = 0.2f,
            .partials = {{.ratio = 2, .level = 0.45f, .decay = 0.3f}, {.ratio = 3, .level = 0.2f, .decay = 0.1f},
                         {.ratio = 1.5f, .level = 0.12f, .decay = 0.08f}}};
}

voice_def bell(float f, float) {
    return {.shape = wave::sine, .freq = f, .attack = 0.002f, .decay = 1.3f, .sustain = 0, .hold = 0,
            .release = 0.05f,
            .partials = {{.ratio = 2.76f, .level = 0.35f, .decay = 0.35f}, {.ratio = 5.4f, .level = 0.15f, .decay = 0.12f},
                         {.ratio = 2, .level = 0.2f, .decay = 0.8f}}};
}

voice_def harp(float f, float) {
    return {.shape = wave::triangle, .freq = f, .attack = 0.002f, .decay = 0.6f, .sustain = 0, .hold = 0,
            .release = 0.05f, .lowpass = 3000, .partials = {{.ratio = 2, .level = 0.2f, .decay = 0.1f}}};
}

voice_def horn(float f, float len) {
    return {.shape = wave::saw, .freq = f, .vibrato_depth = 0.2f, .vibrato_rate = 5, .vibrato_delay = 0.2f,
            .attack = 0.04f, .decay = 0.15f, .sustain = 0.7f, .hold = hold_for(len * 0.9f, 0.19f), .release = 0.15f,
            .lowpass = 1700, .lowpass_res = 0.2f, .partials = {{.ratio = 1.004f, .level = 0.6f, .shape = wave::saw}}};
}

// Drums.
const voice_def kick{.shape = wave::sine, .freq = 52, .pitch_drop = 1.8f, .pitch_drop_time = 0.025f,
                     .attack = 0.001f, .decay = 0.28f, .sustain = 0, .hold = 0, .release = 0.02f};
const voice_def snare{.shape = wave::noise, .freq = 12000, .attack = 0.001f, .decay = 0.16f, .sustain = 0, .hold = 0,
                      .release = 0.02f, .lowpass = 6000, .highpass = 250,
                      .partials = {{.ratio = 0.016f, .level = 0.7f, .shape = wave::triangle, .decay = 0.04f}}};
const voice_def hat{.shape = wave::noise, .freq = 14000, .attack = 0.001f, .decay = 0.04f, .sustain = 0, .hold = 0,
                    .release = 0.01f, .highpass = 7000};
const voice_def shaker{.shape = wave::noise, .freq = 14000, .attack = 0.012f, .decay = 0.05f, .sustain = 0,
                       .hold = 0, .release = 0.01f, .highpass = 5000};
const voice_def rim{.shape = wave::triangle, .freq = 820, .pitch_drop = 0.5f, .pitch_drop_time = 0.005f,
                    .attack = 0.001f, .decay = 0.035f, .sustain = 0, .hold = 0, .release = 0.005f,
                    .highpass = 400};
const voice_def tom{.shape = wave::sine, .freq = 95, .pitch_drop = 0.9f, .pitch_drop_time = 0.04f,
                    .attack = 0.001f, .decay = 0.3f, .sustain = 0, .hold = 0, .release = 0.02f};

// ---------------------------------------------------------------- Songs

clip title_theme() {
    song s{.bpm = 100, .bars = 16, .reverb_level = 0.55f};
    const char* chords = "G*8 Em*8 C*8 D*8 | G*8 Bm*8 C*8 D7*8";
    add_chords(s, pad, chords, 0.5, 55, 0.12f, 0.5f);
    add_figure(s, round_bass, chords, 0.5, "1--.5-1- 1--.8-5-", 0.5, 2, 0.5f, 0.05f);
    add_figure(s, harp, chords, 0.5, "1358 5358", 0.5, 4, 0.1f, 0.4f);
    const std::string verse =
        "B4*2 D5*2 G5*3 F#5 | E5*2 G5*2 B5*4 | A5*2 G5 E5 C5*2 E5*2 | D5*6 F#5 A5 |"
        "G5*3 A5 B5*2 D6*2 | F#5*3 D5 B4*2 D5*2 | E5*2 G5 C6 B5*2 A5*2 | A5*4 F#5*2 D5*2 |";
    const std::string lift =
        "D6*2 B5 G5 D5*2 G5*2 | E5*2 G5 B5 E6*4 | C6*2 B5 A5 G5*2 E5*2 | F#5*4 A5*2 D6*2 |"
        "B5*3 A5 G5*2 D5*2 | F#5*2 B5 D6 F#5*4 | E5*2 G5 C6 E6*2 D6 C6 | A5*4 . . D5 F#5";
    add_melody(s, soft_lead, verse + lift, 0.5, 0.42f, 0.35f);
    add_melody(s, bell, lift, 0.5, 0.1f, 0.6f, 32);  // bells double the lift
    add_drum(s, kick, "x.......x.......", 0.25, 0.5f, 0.0f);
    add_drum(s, snare, "....o.......o...", 0.25, 0.25f, 0.2f);
    add_drum(s, hat, "..o...o...o...o.", 0.25, 0.12f, 0.1f);
    return render_song(s);
}

clip meadow() {
    song s{.bpm = 112, .bars = 16, .reverb_level = 0.45f};
    const char* chords = "C*8 G*8 Am*8 F*8 | C*8 G*8 F*8 G*8";
    add_chords(s, pad, chords, 0.5, 55, 0.09f, 0.4f);
    add_figure(s, bass, chords, 0.5, "1.5.8.5.", 0.5, 2, 0.45f, 0.0f);
    add_figure(s, pluck, chords, 0.5, "13585358", 0.5, 4, 0.12f, 0.3f);
    add_melody(s, soft_lead,
               "E5*2 G5 A5 G5*2 E5*2 | D5*2 G5*2 B5*3 . | C6*2 B5 A5 E5*2 A5*2 | G5*2 F5 E5 F5*2 A5*2 |"
               "G5*3 E5 C5*2 E5*2 | D5*2 B4*2 D5*2 G5*2 | A5*2 G5 F5 E5*2 D5*2 | D5*4 . . G4 B4 |"
               "C6*2 B5 C6 G5*2 E5*2 | B5*2 A5 G5 D5*2 G5*2 | A5*3 B5 C6*2 E6*2 | D6*2 C6 A5 F5*2 A5*2 |"
               "G5*2 E5 G5 C6*2 E5*2 | D5*2 G5 A5 B5*2 D6*2 | C6*2 A5*2 F5*2 A5*2 | G5*6 . .",
               0.5, 0.4f, 0.3f);
    add_drum(s, kick, "x.......x..x....", 0.25, 0.55f, 0.0f);
    add_drum(s, snare, "....x.......x...", 0.25, 0.3f, 0.15f);
    add_drum(s, hat, "..x...x...x...x.", 0.25, 0.14f, 0.05f);
    return render_song(s);
}

clip lagoon() {
    song s{.bpm = 100, .bars = 16, .reverb_level = 0.4f};
    const char* chords = "F*8 Bb*8 C*8 F*8 | Dm*8 Bb*8 C7*8 F*8";
    add_chords(s, pad, chords, 0.5, 57, 0.07f, 0.4f);
    add_figure(s, round_bass, chords, 0.5, "1..5..8.", 0.5, 2, 0.5f, 0.0f);
    add_figure(s, marimba, chords, 0.5, "1.3.5.8.5.3.5.3.", 0.25, 4, 0.16f, 0.3f);
    const char* tune =
        "A5*2 C6 A5 F5*2 G5 A5 | Bb5*3 A5 G5*2 F5*2 | E5*2 G5 C6 Bb5*2 G5*2 | A5*6 . . |"
        "F5*2 A5 D6 C6*2 A5*2 | D6*2 C6 Bb5 A5*2 F5*2 | G5*2 Bb5 A5 G5*2 E5*2 | F5*4 . C5 F5 A5";
    add_melody(s, steel_drum, tune, 0.5, 0.35f, 0.3f);
    // Second time round the tune moves up an octave on the marimba, softly.
    add_melody(s, marimba,
               "A6*2 C7 A6 F6*2 G6 A6 | Bb6*3 A6 G6*2 F6*2 | E6*2 G6 C7 Bb6*2 G6*2 | A6*6 . . |"
               "F6*2 A6 D7 C7*2 A6*2 | D7*2 C7 Bb6 A6*2 F6*2 | G6*2 Bb6 A6 G6*2 E6*2 | F6*4 . C6 F6 A6",
               0.5, 0.08f, 0.4f, 32);
    add_drum(s, kick, "x..x....x..x....", 0.25, 0.5f, 0.0f);
    add_drum(s, rim, "....x.......x..x", 0.25, 0.22f, 0.2f);
    add_drum(s, shaker, "oxoxoxoxoxoxoxox", 0.25, 0.12f, 0.05f);
    return render_song(s);
}

clip moonlit_forest() {
    // A slow waltz.
    song s{.bpm = 84, .beats_per_bar = 3, .bars = 16, .reverb_room = 0.75f, .reverb_level = 0.6f};
    const char* chords = "Am*6 F*6 C*6 G*6 | Am*6 F*6 Dm*6 E*6";
    add_chords(s, dark_pad, chords, 0.5, 57, 0.1f, 0.6f);
    add_figure(s, round_bass, chords, 0.5, "1---5-", 0.5, 2, 0.45f, 0.05f);
    add_figure(s, harp, chords, 0.5, "158385", 0.5, 3, 0.12f, 0.5f);
    add_melody(s, bell,
               "E5*3 A5 C6 B5 | A5*4 G5 F5 | E5*3 G5 C6 D6 | B5*6 |"
               "C6*3 B5 A5 E5 | F5*3 A5 C6 A5 | D6*2 C6 A5 F5 D5 | E5*4 G#5 B5 |"
               "A5*2 B5 C6 E6*2 | F6*3 E6 C6 A5 | G5*3 E5 G5 C6 | D6*4 B5 G5 |"
               "E6*2 D6 C6 B5 A5 | C6*3 A5 F5 A5 | D6*2 F5 A5 C6 D6 | B5*3 G#5 E5*2",
               0.5, 0.3f, 0.5f);
    add_drum(s, kick, "x.....", 0.5, 0.35f, 0.0f);
    add_drum(s, rim, "..o.o.", 0.5, 0.15f, 0.4f);
    return render_song(s);
}

clip volcano() {
    song s{.bpm = 120, .bars = 16, .reverb_level = 0.4f};
    const char* chords = "Dm*8 Bb*8 C*8 Dm*8 | Dm*8 Bb*8 Gm*8 A*8";
    add_chords(s, dark_pad, chords, 0.5, 50, 0.1f, 0.4f);
    add_figure(s, saw_bass, chords, 0.5, "11815181", 0.5, 2, 0.4f, 0.0f);
    add_melody(s, horn,
               "D5*3 F5 A5*2 G5 F5 | F5*2 D5*2 Bb4*4 | C5*3 E5 G5*2 F5 E5 | D5*6 . . |"
               "A5*3 G5 F5*2 E5 D5 | F5*2 G5 A5 Bb5*2 A5 G5 | G5*3 A5 Bb5*2 G5*2 | A5*4 C#5*2 E5*2",
               0.5, 0.32f, 0.25f);
    add_figure(s, pluck, chords, 0.5, "1.5.8.5.", 0.5, 4, 0.08f, 0.3f);
    add_drum(s, kick, "x.......x.x.....", 0.25, 0.6f, 0.0f);
    add_drum(s, snare, "....x.......x...", 0.25, 0.3f, 0.15f);
    add_drum(s, hat, "o.o.o.o.o.o.o.o.", 0.25, 0.1f, 0.0f);
    // A short tom fill closes every eighth bar.
    add_drum(s, tom, std::string(7 * 16 + 8, '.') + "xo..x.o.", 0.25, 0.4f, 0.2f);
    return render_song(s);
}

}  // namespace

std::vector<recipe> music_recipes() {
    return {
        {"sound/bgm/title", "title and campaign music: G major, 100 bpm, 16 bars loop", title_theme, category::music},
        {"sound/bgm/1", "battle music, meadow: C major, 112 bpm, 16 bars loop", meadow, category::music},
        {"sound/bgm/2", "battle music, lagoon beach: F major calypso, 100 bpm, 16 bars loop", lagoon, category::music},
        {"sound/bgm/3", "battle music, moonlit forest: A minor waltz, 84 bpm, 16 bars loop", moonlit_forest, category::music},
        {"sound/bgm/4", "battle music, volcano: D minor, 120 bpm, 16 bars loop", volcano, category::music},
    };
}

}  // namespace sfx
