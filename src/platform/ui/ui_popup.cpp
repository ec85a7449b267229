/*
 * Runs a popup's scale through two separate mechanisms: update() advances the pop-in itself, while
 * closing is handed to the scale_tween on the same object. Both write the same local scale, so
 * play_close() ends the pop-in first and update() gives way once the tween is active. When there
 * is no tween, a flag records the instant close, so close_finished() still reports it.
 */
#include "platform/ui/ui_popup.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace pb {

popup_animation::popup_animation(popup_animation_def def) : def_(def) {
    const popup_animation_def fallback{};
    // Each non-finite field falls back on its own. An infinite open_duration, for one, would add 0
    // to t_ every frame and the pop-in would never end.
    if (!std::isfinite(def_.open_from)) def_.open_from = fallback.open_from;
    if (!std::isfinite(def_.open_duration)) def_.open_duration = fallback.open_duration;
    if (!std::isfinite(def_.close_duration)) def_.close_duration = fallback.close_duration;
}

void popup_animation::play() {
    closed_without_tween_ = false;
    // Forget the last close (a switched-off tween is only reset, its scale is overwritten below).
    if (auto* tween = owner().get_component<scale_tween>(); tween && !tween->enabled()) tween->restart();
    t_ = 0.0f;
    playing_ = true;
    owner().set_local_scale({def_.open_from, def_.open_from});
}

void popup_animation::stop() {
    if (!playing_) return;
    playing_ = false;
    owner().set_local_scale({1.0f, 1.0f});
}

void popup_animation::play_close() {
    playing_ = false;
    if (auto* tween = owner().get_component<scale_tween>()) {
        // Both ends are set on every close, because closing() and close_finished() recognise a
        // close by a target of exactly zero.
        tween->from = {1.0f, 1.0f};
        tween->to = {0.0f, 0.0f};
        tween->play_from_start();
        return;
    }
    owner().set_local_scale({0.0f, 0.0f});
    closed_without_tween_ = true;
}

bool popup_animation::closing() const {
    const auto* tween = owner().get_component<scale_tween>();
    return tween && tween->is_active_and_enabled() && !tween->finished() && tween->to == vec2{0.0f, 0.0f};
}

bool popup_animation::close_finished() const {
    if (closed_without_tween_) return true;
    const auto* tween = owner().get_component<scale_tween>();
    return tween && tween->finished() && tween->to == vec2{0.0f, 0.0f};
}

void popup_animation::update() {
    if (!playing_) return;
    // A close started during the pop-in wins: both would write the scale.
    if (const auto* tween = owner().get_component<scale_tween>(); tween && tween->is_active_and_enabled()) {
        playing_ = false;
        return;
    }
    const float d = def_.open_duration;
    // With a duration of 0.25, a frame of 0.05 s adds 0.2. A zero or negative duration finishes on
    // the first update.
    t_ += d > 0.0f ? eng().time().unscaled_delta / d : 1.0f;
    if (t_ >= 1.0f) {
        stop();
        return;
    }
    static const tween_curve k_pop{tween_ease::ease_out_back, {}};
    // The curve passes 1 before settling: from 0.6, a curve value of 1.1 gives 0.6 + 0.4 * 1.1 =
    // 1.04.
    const float s = def_.open_from + (1.0f - def_.open_from) * k_pop.evaluate(t_);
    owner().set_local_scale({s, s});
}

void popup_animation::on_disable() { stop(); }

popup_animation& add_popup_animations(game_object& bg, popup_animation_def def) {
    bg.add_component<scale_tween>(scale_tween_def{.from = {1.0f, 1.0f},
                                                  .to = {0.0f, 0.0f},
                                                  .duration = def.close_duration,
                                                  .curve = {tween_ease::ease_in, {}},
                                                  .unscaled_time = true,
                                                  .enabled = false});
    return bg.add_component<popup_animation>(def);
}

}  // namespace pb
