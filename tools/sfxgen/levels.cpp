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

void level(clip& c, category cat) {
    const level_target& t = target_of(cat);
    auto& s = c.samples;
    if (sample_peak(s) <= 0) return;
    // Aim a little under the peak limit: 16-bit rounding and the meter's
    // interpolator must not tip a clip over it.
    constexpr double aim_peak = true_peak_limit - 0.3;
    for (int round = 0; round < 12; ++round) {
        const double now = t.integrated ? integrated_lufs(s, c.rate) : momentary_max_lufs(s, c.rate);
        const double gain = t.lufs - now;
        if (std::fabs(gain) < 0.05 && true_peak_db(s) <= aim_peak + 0.05) break;
        scale(s, gain);
        const double tp = true_peak_db(s);
        if (tp > aim_peak) {
            // The inter-sample overshoot above the sample peak stays about the
            // same under a slow gain change; hold the samples that much lower.
            const double overshoot = tp - db(sample_peak(s));
            limit(s, c.rate, float(std::pow(10.0, (aim_peak - overshoot) / 20.0)));
        }
    }
    const double tp = true_peak_db(s);
    if (tp > aim_peak) scale(s, aim_peak - tp);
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
