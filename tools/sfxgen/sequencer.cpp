/*
 * Turns short track strings into timed notes on a song and mixes them into a loop. Each adder
 * parses its string, walks forward beat by beat and appends events that already hold a finished
 * voice, so tempo and bar count must be set before tracks are added. Events may be added in any
 * order, because render_song places each one by its own beat. It mixes every note twice, one loop
 * apart, runs the send bus through the reverb, lifts the highs and hands the result to
 * finish_loop.
 */
#include "sequencer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>
#include <string>

namespace sfx {

namespace {

struct step_note {
    int midi = -1;  // -1 rest
    int steps = 1;
};

// The views returned point into `text`, so it must outlive them. A bar line separates tokens just
// as a space does: "A5|C6" gives two.
std::vector<std::string_view> tokens(std::string_view text) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == '|')) ++i;
        const size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != '|') ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

// Splits "X*3" into "X" and 3.
std::string_view split_length(std::string_view token, int& steps) {
    steps = 1;
    const size_t star = token.find('*');
    if (star == std::string_view::npos) return token;
    // std::stoi throws when nothing numeric follows the star, so "C*" is refused here and "C*0" by
    // the check below. A length of at least one step is what lets the adders' loops move forward.
    steps = std::stoi(std::string(token.substr(star + 1)));
    if (steps < 1) throw std::invalid_argument("bad length in " + std::string(token));
    return token.substr(0, star);
}

// Returns semitones above C without wrapping: Cb gives -1 and B# gives 12. `used` reports how many
// characters the name took, so the caller can read the octave or chord quality after it.
int pitch_class(std::string_view name, size_t& used) {
    static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const char letter = char(std::toupper(static_cast<unsigned char>(name.at(0))));
    if (letter < 'A' || letter > 'G') throw std::invalid_argument("bad note " + std::string(name));
    int pc = base[letter - 'A'];
    used = 1;
    if (name.size() > 1 && name[1] == '#') ++pc, used = 2;
    else if (name.size() > 1 && name[1] == 'b') --pc, used = 2;
    return pc;
}

// Melody tokens: notes, rests and ties in steps.
std::vector<step_note> parse_melody(std::string_view text) {
    std::vector<step_note> out;
    for (std::string_view tok : tokens(text)) {
        int steps = 1;
        const std::string_view body = split_length(tok, steps);
        if (body == ".") {
            out.push_back({-1, steps});
        } else if (body == "-") {
            if (out.empty()) throw std::invalid_argument("tie with nothing before it");
            // A tie lengthens the previous entry, whether note or rest, and may carry its own
            // length: "A5 -*3" makes one note of 4 steps.
            out.back().steps += steps;
        } else {
            size_t used = 0;
            const int pc = pitch_class(body, used);
            const int octave = std::stoi(std::string(body.substr(used)));
            // Octaves start at C and A4 is 69: 12 * 5 + 9. The unwrapped pitch class keeps names
            // across the octave line right, so Cb4 becomes 59, the same key as B3.
            out.push_back({12 * (octave + 1) + pc, steps});
        }
    }
    return out;
}

// The order of `intervals` matters: add_figure picks the third, fifth and seventh by position, and
// a fourth entry exists just for seventh chords.
struct chord_span {
    int root = 0;                // pitch class
    std::vector<int> intervals;  // semitones above the root
    int steps = 1;
};

std::vector<chord_span> parse_chords(std::string_view text) {
    std::vector<chord_span> out;
    for (std::string_view tok : tokens(text)) {
        int steps = 1;
        const std::string_view body = split_length(tok, steps);
        if (body == "-") {
            if (out.empty()) throw std::invalid_argument("tie with nothing before it");
            out.back().steps += steps;
            continue;
        }
        size_t used = 0;
        chord_span c;
        // Chords carry no octave, so the root is wrapped into 0..11: Cb goes from -1 to 11 and B#
        // from 12 to 0.
        c.root = (pitch_class(body, used) + 12) % 12;
        c.steps = steps;
        const std::string_view q = body.substr(used);
        if (q.empty()) c.intervals = {0, 4, 7};
        else if (q == "m") c.intervals = {0, 3, 7};
        else if (q == "7") c.intervals = {0, 4, 7, 10};
        else if (q == "m7") c.intervals = {0, 3, 7, 10};
        else if (q == "maj7") c.intervals = {0, 4, 7, 11};
        else if (q == "sus2") c.intervals = {0, 2, 7};
        else if (q == "sus4") c.intervals = {0, 5, 7};
        else if (q == "dim") c.intervals = {0, 3, 6};
        else throw std::invalid_argument("unknown chord " + std::string(body));
        out.push_back(c);
    }
    return out;
}

// The chord sounding at `beat`, with the chord track repeating.
const chord_span& chord_at(const std::vector<chord_span>& chords, double step_beats, double beat) {
    // Needs at least one chord, and returns a reference into `chords`. For "C*8 G*8" at half a
    // beat per step the track lasts 8 beats, so beat 13 wraps to 5, passes the 4 beats of C and
    // lands 1 beat into G.
    double total = 0;
    for (const auto& c : chords) total += c.steps * step_beats;
    double t = std::fmod(beat, total);
    for (const auto& c : chords) {
        const double len = c.steps * step_beats;
        if (t < len - 1e-9) return c;
        t -= len;
    }
    return chords.back();
}

double end_of(const song& s, double to_beat) {
    return to_beat < 0 ? s.total_beats() : std::min(to_beat, s.total_beats());
}

void push(song& s, const instrument& inst, double beat, int midi, double length_beats, float gain, float send,
          double end) {
    // Beats are built up by repeated addition, so a note meant for the end may land a hair before
    // it; the tolerance drops it too. A note that starts earlier keeps its full length even where
    // it rings past `end`.
    if (beat >= end - 1e-9) return;
    const float length_s = float(length_beats * s.beat_seconds());
    s.events.push_back({beat, inst(note_freq(midi), length_s), gain, send});
}

}  // namespace

float note_freq(int midi) { return 440.0f * std::exp2(float(midi - 69) / 12.0f); }

void add_melody(song& s, const instrument& inst, std::string_view notes, double step_beats, float gain,
                float send, double from_beat, double to_beat) {
    const auto seq = parse_melody(notes);
    // An empty pattern would never advance `beat` and the loop below would not end. For the same
    // reason step_beats must be above zero.
    if (seq.empty()) return;
    const double end = end_of(s, to_beat);
    double beat = from_beat;
    while (beat < end - 1e-9) {
        for (const auto& n : seq) {
            if (n.midi >= 0) push(s, inst, beat, n.midi, n.steps * step_beats, gain, send, end);
            beat += n.steps * step_beats;
        }
    }
}

void add_chords(song& s, const instrument& inst, std::string_view chords, double step_beats, int low_midi,
                float gain, float send, double from_beat, double to_beat) {
    const auto seq = parse_chords(chords);
    if (seq.empty()) return;
    const double end = end_of(s, to_beat);
    double beat = from_beat;
    while (beat < end - 1e-9) {
        for (const auto& c : seq) {
            // Every chord tone becomes its own event at full `gain`, so a four-note chord puts
            // more into the mix than a triad. With low_midi 55 an F chord (5, 9, 12) folds to 65,
            // 57 and 60.
            for (int iv : c.intervals) {
                // Fold every chord tone into one octave from low_midi: close,
                // smooth voicings without writing inversions by hand.
                int midi = c.root + iv;
                while (midi < low_midi) midi += 12;
                while (midi >= low_midi + 12) midi -= 12;
                push(s, inst, beat, midi, c.steps * step_beats, gain, send, end);
            }
            beat += c.steps * step_beats;
        }
    }
}

void add_figure(song& s, const instrument& inst, std::string_view chords, double chord_step_beats,
                std::string_view figure, double step_beats, int root_octave, float gain, float send,
                double from_beat, double to_beat) {
    const auto seq = parse_chords(chords);
    std::vector<char> steps;
    for (char ch : figure)
        if (!std::isspace(static_cast<unsigned char>(ch)) && ch != '|') steps.push_back(ch);
    if (seq.empty() || steps.empty()) return;

    struct pending {
        double beat;
        int midi;
        double length;
    };
    // Notes are collected first because a later tie can still lengthen them, and the instrument
    // needs the final length to build its voice. A tie opening a repeat extends the last note of
    // the pass before; one with no earlier note does nothing.
    std::vector<pending> notes;
    const double end = end_of(s, to_beat);
    double beat = from_beat;
    while (beat < end - 1e-9) {
        for (char ch : steps) {
            if (ch == '-') {
                if (!notes.empty()) notes.back().length += step_beats;
            } else if (ch != '.') {
                // The chord is looked up from the start of the section, so each section begins on
                // the first chord. Figure and chord track repeat independently and need not be
                // equally long.
                const chord_span& c = chord_at(seq, chord_step_beats, beat - from_beat);
                const int root = 12 * (root_octave + 1) + c.root;
                int midi = root;
                switch (ch) {
                case '1': break;
                // Taken by position, so over sus2 or sus4 this step plays the second or the
                // fourth. Step 7 below falls back to the octave when the chord is a triad.
                case '3': midi = root + c.intervals.at(1); break;
                case '5': midi = root + c.intervals.at(2); break;
                case '7': midi = root + (c.intervals.size() > 3 ? c.intervals[3] : 12); break;
                case '8': midi = root + 12; break;
                case '0': midi = root - 12; break;
                default: throw std::invalid_argument(std::string("bad figure step ") + ch);
                }
                notes.push_back({beat, midi, step_beats});
            }
            beat += step_beats;
        }
    }
    for (const auto& n : notes) push(s, inst, n.beat, n.midi, n.length, gain, send, end);
}

void add_drum(song& s, const voice_def& hit, std::string_view pattern, double step_beats, float gain,
              float send, double from_beat, double to_beat) {
    std::vector<char> steps;
    for (char ch : pattern)
        if (!std::isspace(static_cast<unsigned char>(ch)) && ch != '|') steps.push_back(ch);
    if (steps.empty()) return;
    const double end = end_of(s, to_beat);
    double beat = from_beat;
    uint32_t count = 0;
    while (beat < end - 1e-9) {
        for (char ch : steps) {
            if ((ch == 'x' || ch == 'o') && beat < end - 1e-9) {
                // Works on a copy so `hit` stays as given. Besides the running count, the seed
                // takes in the section start: one starting at beat 16 adds 1675664, which sets its
                // first hit apart from the first hit of a section at beat 0.
                voice_def v = hit;
                // Each hit its own noise grain, in every section.
                v.seed = hit.seed + 7919u * ++count + uint32_t(from_beat * 104729.0);
                s.events.push_back({beat, v, ch == 'x' ? gain : gain * 0.5f, send});
            }
            beat += step_beats;
        }
    }
}

clip render_song(const song& s, int rate) {
    const double beat_s = s.beat_seconds();
    const size_t loop_len = size_t(std::llround(s.total_beats() * beat_s * rate));
    // Room for two passes and 4 seconds of ringing. The mixing loop grows both buffers together
    // when a late note needs more, since they share one index.
    std::vector<float> dry(2 * loop_len + size_t(rate) * 4, 0.0f);
    std::vector<float> send(dry.size(), 0.0f);
    std::vector<float> note;
    for (const auto& e : s.events) {
        note.clear();
        add_voice(note, e.voice, rate, 0.0);
        const size_t at = size_t(std::llround(e.beat * beat_s * rate));
        // The note is rendered once and added at both places. What rings on from the end of the
        // first pass is thus already sounding when the second one starts, which is what hides the
        // seam.
        for (size_t pass = 0; pass < 2; ++pass) {
            const size_t base = at + pass * loop_len;
            if (base + note.size() > dry.size()) {
                dry.resize(base + note.size(), 0.0f);
                send.resize(dry.size(), 0.0f);
            }
            for (size_t i = 0; i < note.size(); ++i) {
                dry[base + i] += note[i] * e.gain;
                send[base + i] += note[i] * e.gain * e.send;
            }
        }
    }
    const auto wet = reverb(send, rate, s.reverb_room, s.reverb_damping);
    for (size_t i = 0; i < dry.size(); ++i) dry[i] += wet[i] * s.reverb_level;
    if (s.air_db != 0) {
        svf shelf;
        shelf.set(3000, 0.0f, float(rate));
        // The shelf adds a scaled copy of the highs to the untouched signal: 8 dB is a factor of
        // 2.51, so 1.51 times the highs is added. A negative air_db gives a negative boost and
        // dulls the mix.
        const float boost = std::pow(10.0f, s.air_db / 20.0f) - 1.0f;
        for (float& x : dry) x += boost * shelf.high(x);
    }
    return finish_loop(std::move(dry), loop_len, rate);
}

}  // namespace sfx
