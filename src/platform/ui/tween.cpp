#include "platform/ui/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace pb {

namespace {
// Time fractions this close to 1 count as the end: 30 frames of 1/60 s summed
// in float fall a hair short of 0.5 s, and the tween must still end on frame 30.
constexpr float k_end_epsilon = 1e-4f;
// How far ease_out_back overshoots (the usual constant: about 10 %).
constexpr float k_back_overshoot = 1.70158f;
}  // namespace

// ---------------------------------------------------------------------------
// tween_curve
// ---------------------------------------------------------------------------

tween_curve tween_curve::sampled_points(std::vector<vec2> pts) {
    pts.erase(std::remove_if(pts.begin(), pts.end(), [](vec2 p) { return !is_finite(p); }), pts.end());
    std::stable_sort(pts.begin(), pts.end(), [](vec2 a, vec2 b) { return a.x < b.x; });
    return {tween_ease::sampled, std::move(pts)};
}

float tween_curve::evaluate(float t) const {
    t = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
    switch (ease) {
        case tween_ease::linear: return t;
        case tween_ease::ease_in: return t * t;
        case tween_ease::ease_out: return 1.0f - (1.0f - t) * (1.0f - t);
        case tween_ease::ease_in_out: {
            const float u = -2.0f * t + 2.0f;
            return t < 0.5f ? 2.0f * t * t : 1.0f - u * u * 0.5f;
        }
        case tween_ease::ease_out_back: {
            const float u = t - 1.0f;
            return 1.0f + (k_back_overshoot + 1.0f) * u * u * u + k_back_overshoot * u * u;
        }
        case tween_ease::sampled: {
            if (points.empty()) return t;
            if (t <= points.front().x) return points.front().y;
            if (t >= points.back().x) return points.back().y;
            const auto hi = std::upper_bound(points.begin(), points.end(), t, [](float v, vec2 p) { return v < p.x; });
            const vec2 b = *hi, a = *(hi - 1);
            const float span = b.x - a.x;
            return span > 0.0f ? a.y + (b.y - a.y) * (t - a.x) / span : b.y;
        }
    }
    return t;
}

// ---------------------------------------------------------------------------
// scale_tween
// ---------------------------------------------------------------------------

scale_tween::scale_tween(scale_tween_def def)
    : from(def.from), to(def.to), duration(def.duration), curve(std::move(def.curve)), loop(def.loop),
      unscaled_time(def.unscaled_time), start_enabled_(def.enabled) {}

void scale_tween::on_attached() {
    // Before registering, so a disabled tween never gets an on_enable or an update.
    if (!start_enabled_) set_enabled(false);
    behaviour::on_attached();
}

vec2 scale_tween::value_at(float t) const { return from + (to - from) * curve.evaluate(t); }

void scale_tween::apply(vec2 s) {
    if (is_finite(s)) owner().set_local_scale(s);
}

void scale_tween::restart() {
    t_ = 0.0f;
    reverse_ = false;
    finished_ = false;
    apply(from);
}

void scale_tween::play_from_start() {
    restart();
    set_enabled(true);
}

void scale_tween::update() {
    if (finished_) {
        // Enabled again after its end without a restart: hold the end value.
        apply(value_at(1.0f));
        set_enabled(false);
        return;
    }
    const time_state& time = eng().time();
    const float dt = unscaled_time ? time.unscaled_delta : time.delta;
    const bool instant = !(duration > 0.0f) || !std::isfinite(duration);
    const float step = instant ? 1.0f : dt / duration;

    switch (loop) {
        case tween_loop::once:
            t_ += step;
            if (t_ >= 1.0f - k_end_epsilon) {
                t_ = 1.0f;
                finished_ = true;
                apply(value_at(1.0f));
                set_enabled(false);
                // Last: the callback may restart the tween or destroy the object.
                if (on_finished) on_finished(*this);
                return;
            }
            break;
        case tween_loop::loop:
            if (instant) { t_ = 1.0f; break; }
            t_ += step;
            if (t_ >= 1.0f) t_ = std::fmod(t_, 1.0f);
            break;
        case tween_loop::ping_pong:
            if (instant) { t_ = 1.0f; break; }
            t_ += reverse_ ? -step : step;
            // A long frame may cross an end more than once.
            t_ = std::fmod(t_, 2.0f);
            if (t_ < 0.0f) t_ += 2.0f;
            if (t_ > 1.0f) {
                t_ = 2.0f - t_;
                reverse_ = !reverse_;
            }
            break;
    }
    apply(value_at(t_));
}

}  // namespace pb
