// A rendered sound and the finishing steps every written file goes through:
// DC removal, trimming, normalising to a fixed peak, loop seams, WAV output.
#pragma once

#include <string>
#include <vector>

namespace sfx {

inline constexpr int effect_rate = 44100;  // Hz, short effects
inline constexpr int music_rate = 44100;   // Hz, music and ambience loops
inline constexpr float target_peak = 0.708f;  // -3 dBFS

struct clip {
    int rate = effect_rate;
    std::vector<float> samples;
    bool loop = false;
};

// Effects: DC removed, any quiet lead-in before the attack and the trailing
// silence trimmed, short fades at both ends so the clip starts and stops at
// zero, peak normalised to `target_peak` (levelling to the clip's loudness
// target comes after, in levels.h).
void finish_effect(clip& c);

// Loops: `rendered` holds two passes of a pattern `loop_len` samples long
// (tails of the first pass run into the second). The second pass becomes the
// loop, so release tails and reverb wrap around; it is normalised and rotated
// by a few samples to start on a zero crossing.
clip finish_loop(std::vector<float> rendered, size_t loop_len, int rate);

// Writes 16-bit PCM mono; returns an empty string or an error message naming
// the file.
std::string write_wav(const std::string& path, const clip& c);

}  // namespace sfx
