// The music loops: the title theme and one battle theme per map. Written to be
// easy on the ear over a long session: soft timbres, mid tempos, gentle drums,
// with enough air on top (bright leads, hats, bells) to sound clear on small
// speakers. Each song is 32 bars in four sections of eight, so a loop holds
// a minute or more of music before it comes round: a theme, a second theme,
// a quieter bridge and the theme again, re-scored, leading back to the top.
#include <algorithm>
#include <string>

#include "recipes.h"
#include "sequencer.h"

namespace sfx {

namespace {

// ---------------------------------------------------------------- Instruments

float hold_for(float length, float attack_decay) { return std::max(0.0f, length - attack_decay); }

// The lead rings for nine tenths of the note, then releases. 0.11 is the attack plus the decay, so
// both must change together: with len 0.3 the hold is 0.27 - 0.11 = 0.16. A note short enough to
// make that negative gets a hold of 0 from hold_for and still runs through its attack and decay.
// Designated initialisers must follow the order in which voice_def declares its fields, so a new
// one cannot simply go at the end.
voice_def soft_lead(float f, float len) {
    return {.shape = wave::triangle, .freq = f, .vibrato_depth = 0.2f, .vibrato_rate = 5.5f, .vibrato_delay = 0.18f,
            .attack = 0.01f, .decay = 0.1f, .sustain = 0.7f, .hold = hold_for(len * 0.9f, 0.11f), .release = 0.12f,
            .lowpass = 6500,
            .partials = {{.ratio = 1, .level = 0.32f, .shape = wave::square}, {.ratio = 2, .level = 0.12f}}};
}

// The note length is ignored, which is why the parameter has no name; it stays so that the voice
// has the same signature as the others and can be passed to the same add_ calls. With sustain and
// hold at 0, the envelope takes 0.002 + 0.22 + 0.02 = 0.242 however long the written note is.
voice_def pluck(float f, float) {
    return {.shape = wave::square, .duty = 0.25f, .freq = f, .attack = 0.002f, .decay = 0.22f, .sustain = 0,
            .hold = 0, .release = 0.02f, .lowpass = 5500, .lowpass_sweep = -2.5f,
            .partials = {{.ratio = 1, .level = 0.6f, .shape = wave::triangle}}};
}

// The second saw runs 0.6% sharp, about 10 cents, so the two drift in and out of phase and the
// chord moves slowly: at 220 Hz they beat 1.3 times a second. A hold of len - 0.55 ends the
// sustain at the written length, and the release of 0.45 then overlaps the next chord, so a change
// of harmony has no gap.
voice_def pad(float f, float len) {
    return {.shape = wave::saw, .freq = f, .vibrato_depth = 0.08f, .vibrato_rate = 4, .attack = 0.25f, .decay = 0.3f,
            .sustain = 0.7f, .hold = hold_for(len, 0.55f), .release = 0.45f, .lowpass = 2600,
            .partials = {{.ratio = 1.006f, .level = 0.8f, .shape = wave::saw}}};
}

// Built from pad, so any change there carries over, apart from the filter and the attack. The hold
// was already worked out in pad with an attack of 0.25, so here attack, decay and hold add up to
// len + 0.15 for a note longer than 0.55.
voice_def dark_pad(float f, float len) {
    voice_def v = pad(f, len);
    v.lowpass = 1500;
    v.attack = 0.4f;
    return v;
}

// 0.084 is the attack plus the decay. The partial at ratio 0.5 sounds an octave below the written
// note, so the lowest energy lies at half of f: a note at 110 Hz also carries 55 Hz.
voice_def bass(float f, float len) {
    return {.shape = wave::triangle, .freq = f, .attack = 0.004f, .decay = 0.08f, .sustain = 0.7f,
            .hold = hold_for(len * 0.85f, 0.084f), .release = 0.06f, .lowpass = 1600,
            .partials = {{.ratio = 1, .level = 0.35f, .shape = wave::square}, {.ratio = 0.5f, .level = 0.3f}}};
}

// The main wave is a pure sine, so the partials at 2 and 3 supply what a small speaker can still
// reproduce: a note at 98 Hz also sounds at 196 and 294 Hz. Without them the bass line would all
// but vanish there.
voice_def round_bass(float f, float len) {
    return {.shape = wave::sine, .freq = f, .attack = 0.004f, .decay = 0.15f, .sustain = 0.6f,
            .hold = hold_for(len * 0.9f, 0.154f), .release = 0.1f,
            .partials = {{.ratio = 2, .level = 0.3f}, {.ratio = 3, .level = 0.12f}}};
}

// Stopping at 0.7 of the length keeps repeated notes apart. With len 0.25, the hold is 0.175 -
// 0.103 = 0.072 and the release is over at 0.225, leaving a short gap before the next stroke.
voice_def saw_bass(float f, float len) {
    return {.shape = wave::saw, .freq = f, .attack = 0.003f, .decay = 0.1f, .sustain = 0.5f,
            .hold = hold_for(len * 0.7f, 0.103f), .release = 0.05f, .lowpass = 1200, .lowpass_res = 0.3f,
            .partials = {{.ratio = 0.5f, .level = 0.5f, .shape = wave::sine}}};
}

// The upper partials are not whole multiples of f and die within hundredths, so they make the
// knock of the mallet and leave an almost pure tone behind. Sustain and hold are 0, so a long
// written note does not ring any longer than a short one.
voice_def marimba(float f, float) {
    return {.shape = wave::sine, .freq = f, .attack = 0.001f, .decay = 0.35f, .sustain = 0, .hold = 0,
            .release = 0.02f, .partials = {{.ratio = 3.93f, .level = 0.45f, .decay = 0.03f},
                                           {.ratio = 9.8f, .level = 0.12f, .decay = 0.01f}}};
}

// Each partial has its own decay: the octave lasts longest at 0.3, while the others fade in 0.1 or
// less, so a note starts metallic and turns mellow. Unlike marimba and bell, this voice follows
// the written length through its hold.
voice_def steel_drum(float f, float len) {
    return {.shape = wave::sine, .freq = f, .attack = 0.003f, .decay = 0.2f, .sustain = 0.35f,
            .hold = hold_for(len * 0.7f, 0.2f), .release = 0.2f,
            .partials = {{.ratio = 2, .level = 0.5f, .decay = 0.3f}, {.ratio = 3, .level = 0.3f, .decay = 0.1f},
                         {.ratio = 1.5f, .level = 0.12f, .decay = 0.08f}, {.ratio = 5, .level = 0.1f, .decay = 0.05f}}};
}

// The decay of 1.3 runs whatever the written length, so in a quick tune the notes ring over one
// another; at 100 bpm it spans about four eighth notes. The partials at 2.76 and 5.4 are
// inharmonic, which gives the metallic colour, and fade well before the fundamental.
voice_def bell(float f, float) {
    return {.shape = wave::sine, .freq = f, .attack = 0.002f, .decay = 1.3f, .sustain = 0, .hold = 0,
            .release = 0.05f,
            .partials = {{.ratio = 2.76f, .level = 0.4f, .decay = 0.35f}, {.ratio = 5.4f, .level = 0.2f, .decay = 0.12f},
                         {.ratio = 2, .level = 0.2f, .decay = 0.8f}}};
}

// The octave partial fades in 0.1 against 0.6 for the string itself, so only the start of a note
// is bright. The length is ignored, and close notes of a broken chord overlap.
voice_def harp(float f, float) {
    return {.shape = wave::triangle, .freq = f, .attack = 0.002f, .decay = 0.6f, .sustain = 0, .hold = 0,
            .release = 0.05f, .lowpass = 6000, .partials = {{.ratio = 2, .level = 0.25f, .decay = 0.1f}}};
}

// Two saws 0.4% apart beat slowly, about 1.8 times a second at 440 Hz, which thickens a single
// line. The vibrato waits 0.2, so short notes stay straight and only held ones waver.
voice_def horn(float f, float len) {
    return {.shape = wave::saw, .freq = f, .vibrato_depth = 0.2f, .vibrato_rate = 5, .vibrato_delay = 0.2f,
            .attack = 0.03f, .decay = 0.15f, .sustain = 0.7f, .hold = hold_for(len * 0.9f, 0.18f), .release = 0.15f,
            .lowpass = 3200, .lowpass_res = 0.2f, .partials = {{.ratio = 1.004f, .level = 0.6f, .shape = wave::saw}}};
}

// Drums.
const voice_def kick{.shape = wave::sine, .freq = 52, .pitch_drop = 1.8f, .pitch_drop_time = 0.025f,
                     .attack = 0.001f, .decay = 0.28f, .sustain = 0, .hold = 0, .release = 0.02f,
                     .partials = {{.ratio = 9, .level = 0.15f, .shape = wave::triangle, .decay = 0.006f}}};
// The drum's body is a partial of the noise: 12000 * 0.016 = 192 Hz. Changing .freq therefore
// moves the body's pitch too, unless the ratio is adjusted to match.
const voice_def snare{.shape = wave::noise, .freq = 12000, .attack = 0.001f, .decay = 0.16f, .sustain = 0, .hold = 0,
                      .release = 0.02f, .lowpass = 9000, .highpass = 250,
                      .partials = {{.ratio = 0.016f, .level = 0.7f, .shape = wave::triangle, .decay = 0.04f}}};
// The whole stroke takes 0.051, less than a sixteenth note at 120 bpm (0.125 s), so even the
// busiest pattern keeps its strokes apart.
const voice_def hat{.shape = wave::noise, .freq = 14000, .attack = 0.001f, .decay = 0.04f, .sustain = 0, .hold = 0,
                    .release = 0.01f, .highpass = 6000};
// The same noise as hat with a decay more than four times as long; that length, not the pitch, is
// what tells the two apart.
const voice_def open_hat{.shape = wave::noise, .freq = 14000, .attack = 0.001f, .decay = 0.18f, .sustain = 0,
                         .hold = 0, .release = 0.03f, .highpass = 5500};
// The attack is twelve times that of hat, so the sound swells in instead of clicking and sits
// behind the beat.
const voice_def shaker{.shape = wave::noise, .freq = 14000, .attack = 0.012f, .decay = 0.05f, .sustain = 0,
                       .hold = 0, .release = 0.01f, .highpass = 4500};
// A pitched click instead of noise, over in about 0.04. It takes the place of the snare in the
// bridge of meadow, and throughout lagoon and moonlit_forest.
const voice_def rim{.shape = wave::triangle, .freq = 820, .pitch_drop = 0.5f, .pitch_drop_time = 0.005f,
                    .attack = 0.001f, .decay = 0.035f, .sustain = 0, .hold = 0, .release = 0.005f,
                    .highpass = 400};
// The pitch falls more slowly than in the kick, so the drop is heard as a tone; the partial at 95
// * 2.4 = 228 Hz only marks the stroke.
const voice_def tom{.shape = wave::sine, .freq = 95, .pitch_drop = 0.9f, .pitch_drop_time = 0.04f,
                    .attack = 0.001f, .decay = 0.3f, .sustain = 0, .hold = 0, .release = 0.02f,
                    .partials = {{.ratio = 2.4f, .level = 0.25f, .decay = 0.05f}}};
// At 120 bpm the decay of 1.2 s covers 2.4 beats, so one stroke fills more than half a bar. The
// songs strike it once at a section's start and do not put it in a running pattern.
const voice_def crash{.shape = wave::noise, .freq = 14000, .attack = 0.002f, .decay = 1.2f, .sustain = 0,
                      .hold = 0, .release = 0.1f, .highpass = 4000};

// Beats from the start of bar `n` (0-based) in a song.
double bar(const song& s, int n) { return double(n) * s.beats_per_bar; }

// ---------------------------------------------------------------- Songs

clip title_theme() {
    // 32 bars of four beats are 128 beats, which at 100 bpm last 76.8 seconds. Of the five songs
    // only this one sets air_db.
    song s{.bpm = 100, .bars = 32, .reverb_damping = 0.35f, .reverb_level = 0.5f, .air_db = 11};
    // The section starts are in beats, not bars: 0, 32, 64 and 96. The calls below place their
    // parts by these values, so changing the number of beats in a bar moves every section, while
    // the note strings would have to be rewritten by hand.
    const double A = bar(s, 0), B = bar(s, 8), C = bar(s, 16), D = bar(s, 24);
    // A chord lasts 8 steps of 0.5 beat, that is one bar, so the string covers the eight bars of
    // one section and two passes fill A to C. It ends on D7, the dominant of G, which leads back
    // to its own first chord and, at the end of D, to the top of the loop.
    const char* main_chords = "G*8 Em*8 C*8 D*8 | G*8 Bm*8 C*8 D7*8";
    const char* bridge_chords = "Em*8 C*8 G*8 D*8 | Em*8 C*8 Am*8 D7*8";
    add_chords(s, pad, main_chords, 0.5, 55, 0.11f, 0.5f, A, C);
    add_chords(s, pad, bridge_chords, 0.5, 52, 0.13f, 0.6f, C, D);
    add_chords(s, pad, main_chords, 0.5, 55, 0.11f, 0.5f, D);
    // The first 0.5 is the step of the chord string, the second that of the figure. Sixteen steps
    // of 0.5 make 8 beats, so this figure spans two bars and its halves fall on different chords.
    add_figure(s, round_bass, main_chords, 0.5, "1--.5-1- 1--.8-5-", 0.5, 2, 0.5f, 0.05f, A, C);
    add_figure(s, round_bass, bridge_chords, 0.5, "1-------", 0.5, 2, 0.45f, 0.05f, C, D);
    add_figure(s, round_bass, main_chords, 0.5, "1--.5-1- 1-5-8-5-", 0.5, 2, 0.5f, 0.05f, D);
    add_figure(s, harp, main_chords, 0.5, "1358 5358", 0.5, 4, 0.12f, 0.4f, A, C);
    // Sixteen steps of 0.25 still make one bar. Only the figure's step is halved; the chord step
    // stays 0.5, or the harmony would run at double speed.
    add_figure(s, harp, bridge_chords, 0.5, "1.5.8.5.3.5.8.5.", 0.25, 4, 0.1f, 0.5f, C, D);
    add_figure(s, harp, main_chords, 0.5, "1358 8535", 0.5, 5, 0.08f, 0.4f, D);

    // The steps in each bar add up to 8: 2 + 2 + 3 + 1 in the first. Keep that sum when editing,
    // since a bar that is short or long shifts everything after it against the chords. The bells
    // in the last section play this tune from a copy written out an octave higher, so a changed
    // note must be changed there too.
    const std::string verse =
        "B4*2 D5*2 G5*3 F#5 | E5*2 G5*2 B5*4 | A5*2 G5 E5 C5*2 E5*2 | D5*6 F#5 A5 |"
        "G5*3 A5 B5*2 D6*2 | F#5*3 D5 B4*2 D5*2 | E5*2 G5 C6 B5*2 A5*2 | A5*4 F#5*2 D5*2 |";
    // The last bar rests for two steps and then plays D5 F#5, both notes of its D7 chord, as a
    // pickup into the bridge. Lead and bells share this string, so they cannot drift apart.
    const std::string lift =
        "D6*2 B5 G5 D5*2 G5*2 | E5*2 G5 B5 E6*4 | C6*2 B5 A5 G5*2 E5*2 | F#5*4 A5*2 D6*2 |"
        "B5*3 A5 G5*2 D5*2 | F#5*2 B5 D6 F#5*4 | E5*2 G5 C6 E6*2 D6 C6 | A5*4 . . D5 F#5";
    const std::string bridge =
        "B4*4 E5*2 G5*2 | G5*3 F#5 E5*2 C5*2 | D5*4 G5*2 B5*2 | A5*6 F#5*2 |"
        "B5*3 A5 G5*2 E5*2 | E5*2 G5*2 C6*2 B5*2 | A5*2 C6*2 E5*2 A5*2 | F#5*4 A5*2 D5*2 |";
    add_melody(s, soft_lead, verse, 0.5, 0.42f, 0.35f, A, B);
    add_melody(s, soft_lead, lift, 0.5, 0.42f, 0.35f, B, C);
    add_melody(s, bell, lift, 0.5, 0.1f, 0.6f, B, C);  // bells double the lift
    add_melody(s, harp, bridge, 0.5, 0.3f, 0.5f, C, D);
    add_melody(s, harp, verse, 0.5, 0.36f, 0.4f, D);
    // The verse's return: harp, and bells an octave over it.
    add_melody(s, bell,
               "B5*2 D6*2 G6*3 F#6 | E6*2 G6*2 B6*4 | A6*2 G6 E6 C6*2 E6*2 | D6*6 F#6 A6 |"
               "G6*3 A6 B6*2 D7*2 | F#6*3 D6 B5*2 D6*2 | E6*2 G6 C7 B6*2 A6*2 | A6*4 F#6*2 D6*2 |",
               0.5, 0.16f, 0.6f, D);

    // Sixteen steps of 0.25 beat make one bar, and this pattern strikes on beats 1 and 3. Drum
    // patterns are counted in quarter beats, unlike the tunes, which are counted in half beats.
    add_drum(s, kick, "x.......x.......", 0.25, 0.5f, 0.0f, A, C);
    add_drum(s, kick, "x...............", 0.25, 0.35f, 0.0f, C, D);
    add_drum(s, kick, "x.......x..x....", 0.25, 0.5f, 0.0f, D);
    // The snare is left out of the first theme and the bridge, so its entry on beats 2 and 4 marks
    // the lift and the return.
    add_drum(s, snare, "....o.......o...", 0.25, 0.25f, 0.2f, B, C);
    add_drum(s, snare, "....o.......o...", 0.25, 0.25f, 0.2f, D);
    add_drum(s, hat, "..o...o...o...o.", 0.25, 0.16f, 0.1f, A, B);
    add_drum(s, hat, "o.o.o.o.o.o.o.o.", 0.25, 0.14f, 0.1f, B, C);
    add_drum(s, shaker, "o.x.o.x.o.x.o.x.", 0.25, 0.1f, 0.1f, C, D);
    add_drum(s, hat, "o.o.o.o.o.o.o.o.", 0.25, 0.14f, 0.1f, D);
    // The range is exactly one step of one beat long, so the cymbal is struck once at the start of
    // the section.
    add_drum(s, crash, "x", 1.0, 0.12f, 0.3f, B, B + 1);
    add_drum(s, crash, "x", 1.0, 0.12f, 0.3f, D, D + 1);
    // Rendering comes last, because the calls above are what put the parts into s.
    return render_song(s);
}

clip meadow() {
    // 128 beats at 112 bpm last about 68.6 seconds.
    song s{.bpm = 112, .bars = 32, .reverb_damping = 0.35f, .reverb_level = 0.42f};
    const double A = bar(s, 0), C = bar(s, 16), D = bar(s, 24);
    // G closes both strings and is the dominant of C, so the return and the loop point both
    // resolve. The D in the bridge is a major chord, hence the F#5 in the seventh bar of the
    // bridge tune.
    const char* main_chords = "C*8 G*8 Am*8 F*8 | C*8 G*8 F*8 G*8";
    const char* bridge_chords = "Am*8 F*8 C*8 G*8 | Am*8 F*8 D*8 G*8";
    add_chords(s, pad, main_chords, 0.5, 55, 0.08f, 0.4f, A, C);
    add_chords(s, pad, bridge_chords, 0.5, 55, 0.1f, 0.5f, C, D);
    add_chords(s, pad, main_chords, 0.5, 55, 0.08f, 0.4f, D);
    add_figure(s, bass, main_chords, 0.5, "1.5.8.5.", 0.5, 2, 0.45f, 0.0f, A, C);
    add_figure(s, bass, bridge_chords, 0.5, "1...5...", 0.5, 2, 0.42f, 0.0f, C, D);
    add_figure(s, round_bass, main_chords, 0.5, "1358 8531", 0.5, 2, 0.45f, 0.0f, D);
    add_figure(s, pluck, main_chords, 0.5, "13585358", 0.5, 4, 0.12f, 0.3f, A, C);
    add_figure(s, marimba, bridge_chords, 0.5, "1.3.5.8.", 0.5, 5, 0.14f, 0.4f, C, D);
    add_figure(s, pluck, main_chords, 0.5, "85358535", 0.5, 4, 0.12f, 0.3f, D);

    // The marimba in the last section follows this tune a third higher, in a string of its own.
    // The third stays within the key, so it is 3 semitones over E5 (G5) but 4 over G5 (B5); no
    // fixed frequency ratio could produce it, and edits here have to be repeated there by hand.
    const std::string theme =
        "E5*2 G5 A5 G5*2 E5*2 | D5*2 G5*2 B5*3 . | C6*2 B5 A5 E5*2 A5*2 | G5*2 F5 E5 F5*2 A5*2 |"
        "G5*3 E5 C5*2 E5*2 | D5*2 B4*2 D5*2 G5*2 | A5*2 G5 F5 E5*2 D5*2 | D5*4 . . G4 B4 |";
    const std::string second =
        "C6*2 B5 C6 G5*2 E5*2 | B5*2 A5 G5 D5*2 G5*2 | A5*3 B5 C6*2 E6*2 | D6*2 C6 A5 F5*2 A5*2 |"
        "G5*2 E5 G5 C6*2 E5*2 | D5*2 G5 A5 B5*2 D6*2 | C6*2 A5*2 F5*2 A5*2 | G5*6 . . |";
    const std::string bridge =
        "C5*2 E5*2 A5*3 G5 | F5*2 A5*2 C6*4 | G5*2 E5 G5 C6*2 E6*2 | D6*4 B5*2 G5*2 |"
        "A5*3 B5 C6*2 A5*2 | F5*2 A5 C6 F6*2 E6*2 | D6*2 C6 A5 F#5*2 A5*2 | G5*4 B5*2 D6*2 |";
    // The two tunes of eight bars fill the sixteen bars from A to C. They are std::string because
    // + does not join two plain literals, and theme must keep its closing bar line: without a
    // separator its last note B4 would run into the C6*2 that follows.
    add_melody(s, soft_lead, theme + second, 0.5, 0.4f, 0.3f, A, C);
    add_melody(s, soft_lead, bridge, 0.5, 0.36f, 0.4f, C, D);
    add_melody(s, bell, bridge, 0.5, 0.06f, 0.6f, C + 16, D);  // bells join for the bridge's second half
    add_melody(s, steel_drum, theme, 0.5, 0.36f, 0.3f, D);
    // The theme's return on a brighter voice, with a marimba third above it.
    add_melody(s, marimba,
               "G5*2 B5 C6 B5*2 G5*2 | F5*2 B5*2 D6*3 . | E6*2 D6 C6 G5*2 C6*2 | B5*2 A5 G5 A5*2 C6*2 |"
               "B5*3 G5 E5*2 G5*2 | F5*2 D5*2 F5*2 B5*2 | C6*2 B5 A5 G5*2 F5*2 | F5*4 . . B4 D5 |",
               0.5, 0.12f, 0.3f, D);

    add_drum(s, kick, "x.......x..x....", 0.25, 0.55f, 0.0f, A, C);
    add_drum(s, kick, "x.......x.......", 0.25, 0.45f, 0.0f, C, D);
    add_drum(s, kick, "x.....x...x.x...", 0.25, 0.55f, 0.0f, D);
    add_drum(s, snare, "....x.......x...", 0.25, 0.3f, 0.15f, A, C);
    add_drum(s, rim, "....x.......x...", 0.25, 0.2f, 0.2f, C, D);
    add_drum(s, snare, "....x.......x..o", 0.25, 0.3f, 0.15f, D);
    add_drum(s, hat, "..x...x...x...x.", 0.25, 0.18f, 0.05f, A, bar(s, 8));
    add_drum(s, hat, "x.x.x.x.x.x.x.x.", 0.25, 0.15f, 0.05f, bar(s, 8), C);
    add_drum(s, shaker, "o.x.o.x.o.x.o.x.", 0.25, 0.1f, 0.1f, C, D);
    // The softer mark at step 14 falls where the open hat below strikes, on the last half beat of
    // the bar.
    add_drum(s, hat, "x.x.x.x.x.x.x.o.", 0.25, 0.15f, 0.05f, D);
    add_drum(s, open_hat, "..............x.", 0.25, 0.1f, 0.1f, D);
    add_drum(s, crash, "x", 1.0, 0.12f, 0.3f, bar(s, 8), bar(s, 8) + 1);
    add_drum(s, crash, "x", 1.0, 0.12f, 0.3f, D, D + 1);
    return render_song(s);
}

clip lagoon() {
    song s{.bpm = 100, .bars = 32, .reverb_damping = 0.35f, .reverb_level = 0.4f};
    const double A = bar(s, 0), B = bar(s, 8), C = bar(s, 16), D = bar(s, 24);
    // The verse starts and ends on F, so the loop closes on the home chord. The chorus and the
    // bridge end on C7 instead, whose pull towards F leads on into the next section.
    const char* main_chords = "F*8 Bb*8 C*8 F*8 | Dm*8 Bb*8 C7*8 F*8";
    const char* chorus_chords = "Bb*8 C*8 Am*8 Dm*8 | Gm*8 C*8 F*8 C7*8";
    const char* bridge_chords = "Dm*8 Am*8 Bb*8 F*8 | Gm*8 Am*8 Bb*8 C7*8";
    // The chorus has its own harmony, so each accompaniment part needs one call for A to B and
    // another for B to C; a single call over both sections would play the verse chords under the
    // chorus.
    add_chords(s, pad, main_chords, 0.5, 57, 0.07f, 0.4f, A, B);
    add_chords(s, pad, chorus_chords, 0.5, 57, 0.08f, 0.4f, B, C);
    add_chords(s, pad, bridge_chords, 0.5, 57, 0.1f, 0.5f, C, D);
    add_chords(s, pad, main_chords, 0.5, 57, 0.07f, 0.4f, D);
    add_figure(s, round_bass, main_chords, 0.5, "1..5..8.", 0.5, 2, 0.5f, 0.0f, A, B);
    add_figure(s, round_bass, chorus_chords, 0.5, "1..5..8.", 0.5, 2, 0.5f, 0.0f, B, C);
    add_figure(s, round_bass, bridge_chords, 0.5, "1.......", 0.5, 2, 0.45f, 0.0f, C, D);
    add_figure(s, round_bass, main_chords, 0.5, "1..5..85", 0.5, 2, 0.5f, 0.0f, D);
    add_figure(s, marimba, main_chords, 0.5, "1.3.5.8.5.3.5.3.", 0.25, 4, 0.16f, 0.3f, A, B);
    add_figure(s, marimba, chorus_chords, 0.5, "1.3.5.8.5.3.5.3.", 0.25, 4, 0.16f, 0.3f, B, C);
    add_figure(s, harp, bridge_chords, 0.5, "1358", 0.5, 4, 0.14f, 0.5f, C, D);
    add_figure(s, marimba, main_chords, 0.5, "8.5.3.5.1.3.5.8.", 0.25, 4, 0.14f, 0.3f, D);

    // The last section doubles this tune from a separate string an octave up, so the two must be
    // edited together. The final C5 F5 A5 is a pickup after one step of rest.
    const char* tune =
        "A5*2 C6 A5 F5*2 G5 A5 | Bb5*3 A5 G5*2 F5*2 | E5*2 G5 C6 Bb5*2 G5*2 | A5*6 . . |"
        "F5*2 A5 D6 C6*2 A5*2 | D6*2 C6 Bb5 A5*2 F5*2 | G5*2 Bb5 A5 G5*2 E5*2 | F5*4 . C5 F5 A5";
    // The closing C6 E6 G6 climbs through the C7 chord of that bar.
    const char* chorus =
        "D6*2 C6 Bb5 F5*2 D6*2 | E6*2 D6 C6 G5*2 C6*2 | C6*3 A5 E5*2 A5*2 | D6*4 . A5 D6 F6 |"
        "Bb5*2 D6 G6 F6*2 D6*2 | E6*2 C6 G5 Bb5*2 E6*2 | F6*2 C6 A5 F5*2 A5*2 | G5*4 . C6 E6 G6 |";
    const char* bridge =
        "F5*3 E5 D5*2 A5*2 | E5*4 C5*2 E5*2 | D5*2 F5*2 Bb5*3 A5 | A5*6 . . |"
        "G5*3 A5 Bb5*2 G5*2 | A5*2 C6*2 E5*2 A5*2 | Bb5*2 D6*2 F5*2 Bb5*2 | C6*4 Bb5*2 G5*2 |";
    add_melody(s, steel_drum, tune, 0.5, 0.35f, 0.3f, A, B);
    add_melody(s, steel_drum, chorus, 0.5, 0.33f, 0.3f, B, C);
    add_melody(s, marimba, bridge, 0.5, 0.3f, 0.45f, C, D);
    add_melody(s, soft_lead, tune, 0.5, 0.32f, 0.3f, D);
    // The tune's return on a lead voice, doubled an octave up on the marimba.
    add_melody(s, marimba,
               "A6*2 C7 A6 F6*2 G6 A6 | Bb6*3 A6 G6*2 F6*2 | E6*2 G6 C7 Bb6*2 G6*2 | A6*6 . . |"
               "F6*2 A6 D7 C7*2 A6*2 | D7*2 C7 Bb6 A6*2 F6*2 | G6*2 Bb6 A6 G6*2 E6*2 | F6*4 . C6 F6 A6",
               0.5, 0.1f, 0.4f, D);

    // The strokes fall on steps 0, 3, 8 and 11, so every second one comes a quarter beat before
    // beat 2 or 4. That push, with the rim on steps 4, 12 and 15, makes the calypso lilt.
    add_drum(s, kick, "x..x....x..x....", 0.25, 0.5f, 0.0f, A, C);
    add_drum(s, kick, "x.......x.......", 0.25, 0.4f, 0.0f, C, D);
    add_drum(s, kick, "x..x....x..x..x.", 0.25, 0.5f, 0.0f, D);
    add_drum(s, rim, "....x.......x..x", 0.25, 0.24f, 0.2f, A, C);
    add_drum(s, rim, "..x...x...x...x.", 0.25, 0.16f, 0.3f, C, D);
    add_drum(s, rim, "....x.......x..x", 0.25, 0.24f, 0.2f, D);
    add_drum(s, shaker, "oxoxoxoxoxoxoxox", 0.25, 0.16f, 0.05f, A, C);
    add_drum(s, shaker, "o.x.o.x.o.x.o.x.", 0.25, 0.12f, 0.1f, C, D);
    add_drum(s, shaker, "oxoxoxoxoxoxoxox", 0.25, 0.16f, 0.05f, D);
    add_drum(s, open_hat, "......x.......x.", 0.25, 0.08f, 0.1f, B, C);
    add_drum(s, crash, "x", 1.0, 0.1f, 0.3f, B, B + 1);
    return render_song(s);
}

clip moonlit_forest() {
    // A slow waltz.
    song s{.bpm = 84, .beats_per_bar = 3, .bars = 32, .reverb_room = 0.75f, .reverb_damping = 0.35f,
           .reverb_level = 0.55f};
    // With three beats in a bar the sections start at 0, 48 and 72, and the 96 beats at 84 bpm
    // last about 68.6 seconds.
    const double A = bar(s, 0), C = bar(s, 16), D = bar(s, 24);
    // A bar is 6 steps of 0.5 here, so chords last *6 and the steps in each bar of the tunes add
    // up to 6. E major, the dominant of A minor, closes both strings and brings the G#5 found in
    // the last bar of each tune.
    const char* main_chords = "Am*6 F*6 C*6 G*6 | Am*6 F*6 Dm*6 E*6";
    const char* bridge_chords = "F*6 G*6 Em*6 Am*6 | Dm*6 G*6 C*6 E*6";
    add_chords(s, dark_pad, main_chords, 0.5, 57, 0.1f, 0.6f, A, C);
    add_chords(s, dark_pad, bridge_chords, 0.5, 57, 0.11f, 0.6f, C, D);
    add_chords(s, dark_pad, main_chords, 0.5, 57, 0.1f, 0.6f, D);
    add_figure(s, round_bass, main_chords, 0.5, "1---5-", 0.5, 2, 0.45f, 0.05f, A, C);
    add_figure(s, round_bass, bridge_chords, 0.5, "1-----", 0.5, 2, 0.4f, 0.05f, C, D);
    add_figure(s, round_bass, main_chords, 0.5, "1---5-", 0.5, 2, 0.45f, 0.05f, D);
    add_figure(s, harp, main_chords, 0.5, "158385", 0.5, 3, 0.13f, 0.5f, A, C);
    add_figure(s, harp, bridge_chords, 0.5, "1.5.8.", 0.5, 4, 0.12f, 0.6f, C, D);
    // The harp's bridge figure at half the step length: 6 * 0.25 = 1.5 beats, so it goes round
    // twice in each bar.
    add_figure(s, pluck, main_chords, 0.5, "1.5.8.", 0.25, 4, 0.1f, 0.5f, D);

    const std::string first =
        "E5*3 A5 C6 B5 | A5*4 G5 F5 | E5*3 G5 C6 D6 | B5*6 |"
        "C6*3 B5 A5 E5 | F5*3 A5 C6 A5 | D6*2 C6 A5 F5 D5 | E5*4 G#5 B5 |";
    const std::string second =
        "A5*2 B5 C6 E6*2 | F6*3 E6 C6 A5 | G5*3 E5 G5 C6 | D6*4 B5 G5 |"
        "E6*2 D6 C6 B5 A5 | C6*3 A5 F5 A5 | D6*2 F5 A5 C6 D6 | B5*3 G#5 E5*2";
    const std::string bridge =
        "A5*2 C6 F6*3 | D6*2 B5 G5*3 | E5*2 G5 B5 E6*2 | C6*6 |"
        "D6*2 F6 A5*3 | B5*2 D6 G5*3 | C6*2 E6 G6 E6 C6 | B5*4 G#5 B5 |";
    add_melody(s, bell, first + second, 0.5, 0.3f, 0.5f, A, C);
    add_melody(s, soft_lead, bridge, 0.5, 0.3f, 0.5f, C, D);
    // The return: the lead takes the tune, bells ring an octave over it.
    add_melody(s, soft_lead, first, 0.5, 0.3f, 0.5f, D);
    // Doubling f raises each note an octave, 440 to 880 Hz, so the bells read the same string as
    // the lead and follow any edit to it. The length is passed on only to fit the signature, as
    // bell ignores it.
    add_melody(s, [](float f, float len) { return bell(f * 2, len); }, first, 0.5, 0.12f, 0.6f, D);

    add_drum(s, kick, "x.....", 0.5, 0.35f, 0.0f, A, C);
    add_drum(s, kick, "x.....", 0.5, 0.25f, 0.0f, C, D);
    add_drum(s, kick, "x...x.", 0.5, 0.35f, 0.0f, D);
    add_drum(s, rim, "..o.o.", 0.5, 0.15f, 0.4f, A, C);
    // Twelve steps of 0.25 make the same three beats as the six steps of 0.5 used by kick and rim.
    add_drum(s, shaker, "..o.o...x.o.", 0.25, 0.1f, 0.3f, bar(s, 8), C);
    add_drum(s, rim, "..o.o.", 0.5, 0.15f, 0.4f, D);
    add_drum(s, shaker, "..o.o...x.o.", 0.25, 0.1f, 0.3f, D);
    return render_song(s);
}

clip volcano() {
    // At 120 bpm the 128 beats last 64 seconds, the shortest of the five loops.
    song s{.bpm = 120, .bars = 32, .reverb_damping = 0.35f, .reverb_level = 0.38f};
    const double A = bar(s, 0), B = bar(s, 8), C = bar(s, 16), D = bar(s, 24);
    const char* main_chords = "Dm*8 Bb*8 C*8 Dm*8 | Dm*8 Bb*8 Gm*8 A*8";
    const char* riff_chords = "Gm*8 A*8 Dm*8 Bb*8 | Gm*8 A*8 Bb*8 A*8";
    // The last two bars stay on A and A7, the dominant of D minor, so the tension builds for two
    // bars before the theme returns on Dm.
    const char* bridge_chords = "Bb*8 C*8 Dm*8 Dm*8 | Bb*8 C*8 A*8 A7*8";
    add_chords(s, dark_pad, main_chords, 0.5, 50, 0.1f, 0.4f, A, B);
    add_chords(s, dark_pad, riff_chords, 0.5, 50, 0.1f, 0.4f, B, C);
    add_chords(s, dark_pad, bridge_chords, 0.5, 50, 0.13f, 0.5f, C, D);
    add_chords(s, dark_pad, main_chords, 0.5, 50, 0.1f, 0.4f, D);
    add_figure(s, saw_bass, main_chords, 0.5, "11815181", 0.5, 2, 0.4f, 0.0f, A, B);
    add_figure(s, saw_bass, riff_chords, 0.5, "11811818", 0.5, 2, 0.4f, 0.0f, B, C);
    add_figure(s, saw_bass, bridge_chords, 0.5, "1---5---", 0.5, 2, 0.38f, 0.0f, C, D);
    add_figure(s, saw_bass, main_chords, 0.5, "1.8.1.85", 0.5, 2, 0.4f, 0.0f, D);
    add_figure(s, pluck, main_chords, 0.5, "1.5.8.5.", 0.5, 4, 0.09f, 0.3f, A, B);
    add_figure(s, pluck, riff_chords, 0.5, "15851585", 0.5, 4, 0.09f, 0.3f, B, C);
    add_figure(s, pluck, bridge_chords, 0.5, "1358", 0.5, 4, 0.12f, 0.45f, C, D);
    add_figure(s, pluck, main_chords, 0.5, "8.5.8.5.", 0.5, 4, 0.09f, 0.3f, D);

    // In the last section the horn plays this string at its own pitch under a lead whose notes are
    // written out an octave higher; a change here must be made in that copy as well. The C#5 in
    // the last bar belongs to the A chord and leads back to D.
    const char* theme =
        "D5*3 F5 A5*2 G5 F5 | F5*2 D5*2 Bb4*4 | C5*3 E5 G5*2 F5 E5 | D5*6 . . |"
        "A5*3 G5 F5*2 E5 D5 | F5*2 G5 A5 Bb5*2 A5 G5 | G5*3 A5 Bb5*2 G5*2 | A5*4 C#5*2 E5*2";
    const char* riff =
        "G5*2 Bb5 D6 G5*2 A5*2 | A5*2 C#6 E6 A5*4 | F5*2 A5 D6 F6*2 E6 D6 | D6*4 Bb5*2 F5*2 |"
        "G5*2 Bb5 D6 G6*2 F6*2 | E6*2 C#6 A5 E5*2 A5*2 | Bb5*2 D6 F6 D6*2 Bb5*2 | A5*4 E5*2 C#5*2 |";
    const char* bridge =
        "F5*4 D5*2 F5*2 | G5*4 E5*2 C5*2 | A5*6 . . | D6*4 A5*4 |"
        "Bb5*4 F5*2 D5*2 | C6*4 G5*2 E5*2 | C#6*6 . . | E6*4 C#6*2 A5*2 |";
    add_melody(s, horn, theme, 0.5, 0.32f, 0.25f, A, B);
    add_melody(s, horn, riff, 0.5, 0.3f, 0.25f, B, C);
    add_melody(s, bell, bridge, 0.5, 0.22f, 0.5f, C, D);
    add_melody(s, horn, theme, 0.5, 0.16f, 0.25f, D);
    add_melody(s, soft_lead,  // the theme's return led an octave up
               "D6*3 F6 A6*2 G6 F6 | F6*2 D6*2 Bb5*4 | C6*3 E6 G6*2 F6 E6 | D6*6 . . |"
               "A6*3 G6 F6*2 E6 D6 | F6*2 G6 A6 Bb6*2 A6 G6 | G6*3 A6 Bb6*2 G6*2 | A6*4 C#6*2 E6*2",
               0.5, 0.3f, 0.3f, D);

    add_drum(s, kick, "x.......x.x.....", 0.25, 0.6f, 0.0f, A, C);
    add_drum(s, kick, "x...............", 0.25, 0.45f, 0.0f, C, D);
    // One stroke more than before, on step 6, half a beat ahead of beat 3, drives the return
    // harder than the first theme.
    add_drum(s, kick, "x.....x.x.x.....", 0.25, 0.6f, 0.0f, D);
    add_drum(s, snare, "....x.......x...", 0.25, 0.3f, 0.15f, A, C);
    add_drum(s, snare, "........x.......", 0.25, 0.25f, 0.3f, C, D);  // half time
    add_drum(s, snare, "....x.......x..o", 0.25, 0.3f, 0.15f, D);
    add_drum(s, hat, "o.o.o.o.o.o.o.o.", 0.25, 0.14f, 0.0f, A, B);
    add_drum(s, hat, "oooooooooooooooo", 0.25, 0.12f, 0.0f, B, C);
    add_drum(s, shaker, "o.o.o.o.o.o.o.o.", 0.25, 0.08f, 0.2f, C, D);
    add_drum(s, hat, "oooooooooooooooo", 0.25, 0.12f, 0.0f, D);
    add_drum(s, open_hat, "..x...x...x...x.", 0.25, 0.07f, 0.1f, B, C);
    add_drum(s, crash, "x", 1.0, 0.14f, 0.3f, B, B + 1);
    add_drum(s, crash, "x", 1.0, 0.14f, 0.3f, D, D + 1);
    // Tom fills close the theme, the riff and the song.
    for (int b : {7, 15, 31}) add_drum(s, tom, "........xo..x.o.", 0.25, 0.4f, 0.2f, bar(s, b), bar(s, b + 1));
    return render_song(s);
}

}  // namespace

// The entries hold the song functions without calling them. main runs them later through make() on
// several threads, so a song has to build its own state, as these do with a local s, and may only
// read the shared drum voices. The path has no extension because main adds ".wav". Key, tempo and
// bar count in the description are plain text for --list and must be updated by hand when a song
// changes.
std::vector<recipe> music_recipes() {
    return {
        {"sound/bgm/title", "title and campaign music: G major, 100 bpm, 32 bars (theme, lift, bridge, theme)",
         title_theme, category::music},
        {"sound/bgm/1", "battle music, meadow: C major, 112 bpm, 32 bars (two themes, bridge, theme)", meadow,
         category::music},
        {"sound/bgm/2", "battle music, lagoon beach: F major calypso, 100 bpm, 32 bars (tune, chorus, bridge, tune)",
         lagoon, category::music},
        {"sound/bgm/3", "battle music, moonlit forest: A minor waltz, 84 bpm, 32 bars (two themes, bridge, theme)",
         moonlit_forest, category::music},
        {"sound/bgm/4", "battle music, volcano: D minor, 120 bpm, 32 bars (theme, riff, bridge, theme)", volcano,
         category::music},
    };
}

}  // namespace sfx
