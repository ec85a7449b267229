// The mix: every file belongs to a category with a loudness target, is
// levelled to it, and is checked against it after levelling. The build fails
// when a clip leaves its window, so a new recipe cannot drift out of the mix.
#pragma once

#include <string>

#include "clip.h"
#include "loudness.h"

namespace sfx {

enum class category { ui, combat, voice, reward, stinger, music, ambience };

struct level_target {
    const char* name;
    bool integrated;   // music and ambience: integrated loudness; effects: momentary max
    double lufs;       // target
};

const level_target& target_of(category c);

inline constexpr double level_window = 2.0;      // LU either side of the target
inline constexpr double true_peak_limit = -1.0;  // dBTP
inline constexpr double onset_limit_ms = 5.0;    // effects: the attack within this of the start
inline constexpr double speaker_loss_limit = 6.0;  // effects: LU lost through a small speaker
inline constexpr double max_limiting_db = 6.0;    // the most the levelling may turn a clip's peaks down

// Gains the clip to its category's target, limiting (look-ahead, no
// clipping) where the target would push the true peak over the limit.
// Returns how far the limiter turned the loudest peak down, in dB.
double level(clip& c, category cat);

// Measures the clip; `problem` is empty when it meets every limit, else it
// says which and by how much.
struct level_report {
    loudness l;
    std::string problem;
    double limited_db = 0;  // filled in by the caller from level()
};
level_report check(const clip& c, category cat);

}  // namespace sfx
