#include "levels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sfx {

namespace {

// Loudness targets. Effects are levelled by their loudest 400 ms, so a tick
// and a fanfare of one category sound equally loud where it matters; the
// categories step up with how much the moment matters to the player. Music
// and the rain bed are levelled over their whole length; the sound object
// plays them lower (see sfxmgr.cpp).
constexpr level_target targets[] = {
    {"ui", false, -20.0},       // button ticks, refusals
    {"combat", false, -17.0},   // contacts, launches, shots, attacks
    {"voice", false, -17.0},    // hurt cries of units and monsters
    {"reward", false, -15.0},   // pickups, heals, combos, experience
    {"stinger", false, -14.0},  // new unit, stage won, defeat
    {"music", true, -16.0},
    {"ambience", true, -20.0},
};

double db(double x) { return x > 0 ? 20.0 * std::log10(x) : -200.0; }

void scale(std::vector<float>& s, double gain_db) {
    const auto g = float(std::pow(10.0, gain_db / 20.0));
    for (float& x : s) x *= g;
}

float sample_peak(const std::vector<float>& s) {
    float p = 0;
    for (float x : s) p = std::max(p, std::fabs(x));
    return p;
}

}  // namespace

const level_target& target_of(category c) { return targets[static_cast<int>(c)]; }

double level(clip& c, category cat) {
    const level_target& t = target_of(cat);
    auto& s = c.samples;
    const float peak_before = sample_peak(s);
    if (peak_before <= 0) return 0;
    const auto loudness_of = [&](const std::vector<float>& x) {
        return t.integrated ? integrated_lufs(x, c.rate) : momentary_max_lufs(x, c.rate);
    };
    // Aim a little under the peak limit: 16-bit rounding and the meter's
    // interpolator must not tip a clip over it.
    constexpr double aim_peak = true_peak_limit - 0.3;
    // Samples are held under a ceiling a little below the peak limit, by the
    // inter-sample overshoot, which the loop learns as it goes (limiting can
    // raise it).
    double ceiling_db = aim_peak - std::max(0.0, true_peak_db(s) - db(peak_before));
    // Gain beyond most_gain() would limit the peaks by more than
    // max_limiting_db: a clip that needs more misses its target (and the
    // check says so) rather than being squashed flat.
    const auto most_gain = [&] { return ceiling_db + max_limiting_db - db(peak_before); };
    const std::vector<float> original = s;
    double gain = std::min(most_gain(), t.lufs - loudness_of(original));
    for (int round = 0; round < 12; ++round) {
        s = original;
        scale(s, gain);
        if (db(sample_peak(s)) > ceiling_db) limit(s, c.rate, float(std::pow(10.0, ceiling_db / 20.0)));
        const double tp = true_peak_db(s);
        if (tp > aim_peak) {
            ceiling_db -= tp - aim_peak + 0.02;
            gain = std::min(gain, most_gain());
            continue;
        }
        const double miss = t.lufs - loudness_of(s);
        if (std::fabs(miss) < 0.05) break;
        const double next = std::min(most_gain(), gain + miss);
        if (std::fabs(next - gain) < 0.01) break;  // held at the most gain
        gain = next;
    }
    const double tp = true_peak_db(s);
    if (tp > aim_peak) {
        scale(s, aim_peak - tp);
        gain += aim_peak - tp;
    }
    // What plain gain would have made of the peak, against what it is.
    return std::max(0.0, db(peak_before) + gain - db(sample_peak(s)));
}

level_report check(const clip& c, category cat) {
    const level_target& t = target_of(cat);
    level_report r{measure(c.samples, c.rate), {}};
    char buf[160];
    const double now = t.integrated ? r.l.integrated : r.l.momentary_max;
    if (std::fabs(now - t.lufs) > level_window) {
        std::snprintf(buf, sizeof buf, "%s %.1f LUFS, outside %s's %.0f +- %.0f; ",
                      t.integrated ? "integrated" : "momentary max", now, t.name, t.lufs, level_window);
        r.problem += buf;
    }
    if (r.l.true_peak > true_peak_limit) {
        std::snprintf(buf, sizeof buf, "true peak %.2f dBTP over %.1f; ", r.l.true_peak, true_peak_limit);
        r.problem += buf;
    }
    if (!t.integrated && r.l.onset_ms > onset_limit_ms) {
        std::snprintf(buf, sizeof buf, "attack at %.1f ms, later than %.0f ms; ", r.l.onset_ms, onset_limit_ms);
        r.problem += buf;
    }
    if (!t.integrated && r.l.small_speaker_loss > speaker_loss_limit) {
        std::snprintf(buf, sizeof buf, "loses %.1f LU on a small speaker, more than %.0f; ", r.l.small_speaker_loss,
                      speaker_loss_limit);
        r.problem += buf;
    }
    if (!r.problem.empty()) r.problem.resize(r.problem.size() - 2);
    return r;
}

}  // namespace sfx
