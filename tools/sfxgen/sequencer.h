// A small step sequencer for the music loops. A song is a list of note events
// in beats; tracks are written as short strings and repeat to fill the song:
//
//   melody   "E5 G5*2 . A5 - | C6*4"  note names with octave, `*n` lengthens a
//            token to n steps, `.` rests a step, `-` ties one more step, `|`
//            is only for reading.
//   chords   "C*8 G*8 Am*8 F*8"       root, optional # or b, then "", m, 7, m7,
//            maj7, sus2, sus4 or dim; voiced close within one octave.
//   figures  "1.5.8.5."               one character per step over the current
//            chord: 1 root, 3 third, 5 fifth, 7 seventh, 8 root an octave up,
//            0 root an octave down, `.` rest, `-` tie. Bass lines and arpeggios.
//   drums    "x...x...x..ox..."       x hit, o soft hit, `.` nothing.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "clip.h"
#include "voice.h"

namespace sfx {

// Builds the voice of one note: frequency in Hz, note length in seconds.
using instrument = std::function<voice_def(float freq, float length_s)>;

struct note_event {
    double beat = 0;
    voice_def voice{};
    float gain = 1;
    float send = 0;  // share sent to the reverb
};

struct song {
    float bpm = 110;
    int beats_per_bar = 4;
    int bars = 16;
    float reverb_room = 0.6f;
    float reverb_damping = 0.45f;
    float reverb_level = 0.5f;
    float air_db = 8;  // high shelf over 3 kHz on the whole mix: clarity on any speaker
    std::vector<note_event> events{};

    double beat_seconds() const { return 60.0 / bpm; }
    double total_beats() const { return double(bars) * beats_per_bar; }
};

float note_freq(int midi);

// Each adder repeats its pattern from `from_beat` until `to_beat` (a negative
// `to_beat` is the song's end), so a song is built section by section.
void add_melody(song& s, const instrument& inst, std::string_view notes, double step_beats, float gain,
                float send, double from_beat = 0, double to_beat = -1);
void add_chords(song& s, const instrument& inst, std::string_view chords, double step_beats, int low_midi,
                float gain, float send, double from_beat = 0, double to_beat = -1);
void add_figure(song& s, const instrument& inst, std::string_view chords, double chord_step_beats,
                std::string_view figure, double step_beats, int root_octave, float gain, float send,
                double from_beat = 0, double to_beat = -1);
void add_drum(song& s, const voice_def& hit, std::string_view pattern, double step_beats, float gain,
              float send, double from_beat = 0, double to_beat = -1);

// Renders two passes and keeps the second, so the loop wraps seamlessly.
clip render_song(const song& s, int rate = music_rate);

}  // namespace sfx
