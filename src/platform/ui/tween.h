#pragma once
// Scale tweens: a behaviour that runs an object's local scale from one value to
// another over a duration along a curve.
//
//   auto& t = banner.add_component<pb::scale_tween>(pb::scale_tween_def{.from = {1, 0}, .to = {1, 1}, .duration = 0.2f});
//   t.set_to(1, 0, 1);   // x, y, z; z is ignored (the game states scales in 3D)
//   t.play_from_start(); // restart() + set_enabled(true)
//
// Enabling the behaviour plays the tween from where it stands; disabling it
// freezes it. A tween that plays once disables itself when it reaches its end,
// so enabling it again later re-applies the end value until it is restarted.
// Time is game time by default (it stands still at time scale 0); set
// unscaled_time for tweens that must run while the game is paused.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/behaviour.h"

namespace pb {

enum class tween_ease : uint8_t { linear, ease_in, ease_out, ease_in_out, ease_out_back, sampled };

// Maps the tween's time fraction (0..1) to its value fraction (0 = from, 1 = to;
// ease_out_back and sampled curves may leave 0..1 to overshoot).
struct tween_curve {
    tween_ease ease = tween_ease::linear;
    // For `sampled`: (time, value) points, joined by straight lines; held flat
    // before the first and after the last. Set through sampled_points().
    std::vector<vec2> points;

    // Keeps the finite points, ordered by time.
    static tween_curve sampled_points(std::vector<vec2> pts);
    float evaluate(float t) const;
};

enum class tween_loop : uint8_t {
    once,       // from -> to, then finished (on_finished, self-disable)
    loop,       // from -> to, again from `from`
    ping_pong,  // from -> to -> from ... (a pulse)
};

struct scale_tween_def {
    vec2 from{1.0f, 1.0f};
    vec2 to{1.0f, 1.0f};
    float duration = 0.3f;  // seconds of one pass; 0 jumps to the end
    tween_curve curve{};
    tween_loop loop = tween_loop::once;
    bool unscaled_time = false;  // true: real time, runs at time scale 0
    bool enabled = true;         // plays as soon as the object is active
};

class scale_tween : public behaviour {
public:
    explicit scale_tween(scale_tween_def def = {});

    vec2 from;
    vec2 to;
    float duration;
    tween_curve curve;
    tween_loop loop;
    bool unscaled_time;

    // Vector-3 forms, as the game states scales: z is ignored.
    void set_from(float x, float y, float /*z*/ = 1.0f) { from = {x, y}; }
    void set_to(float x, float y, float /*z*/ = 1.0f) { to = {x, y}; }

    // Back to the start: time 0, playing forward, not finished, `from` applied at once.
    // Does not change whether the tween is enabled.
    void restart();
    // restart() and enable.
    void play_from_start();

    // A `once` tween that reached its end (until restarted).
    bool finished() const { return finished_; }
    // Time fraction of the current pass, 0..1.
    float progress() const { return t_; }
    // The scale at time fraction t.
    vec2 value_at(float t) const;

    // Called once when a `once` tween reaches its end, after the end value is applied.
    std::function<void(scale_tween&)> on_finished;

    void update() override;

protected:
    void on_attached() override;

private:
    void apply(vec2 s);

    bool start_enabled_;

    float t_ = 0.0f;
    bool reverse_ = false;  // ping_pong's way back
    bool finished_ = false;
};

}  // namespace pb
