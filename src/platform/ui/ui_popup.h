#pragma once
// The opening and closing animations of a popup panel's "bg" child.
//
// Opening: popup_animation::play() pops the panel in, from a smaller scale
// overshooting to full size. Closing: a scale_tween on the same object runs
// from full size to nothing; screens enable it, set its ends and restart it.
// Both run in unscaled time, because popups open and close while the game is
// paused (time scale 0). add_popup_animations() sets up both.
#include "platform/base/math.h"
#include "platform/core/behaviour.h"
#include "platform/ui/tween.h"

namespace pb {

class game_object;

struct popup_animation_def {
    float open_from = 0.6f;       // scale the pop-in starts from (fraction of full size)
    float open_duration = 0.25f;  // seconds of real time
    float close_duration = 0.1f;  // seconds of real time, for the closing tween
};

class popup_animation : public behaviour {
public:
    explicit popup_animation(popup_animation_def def = {});
    const popup_animation_def& def() const { return def_; }

    // Pops in from open_from to scale 1 (ease-out-back); applies the first scale at once.
    void play();
    // Ends a running pop-in at full size.
    void stop();
    bool playing() const { return playing_; }

    // Shrinks to nothing through the object's scale_tween (from 1 to 0, restarted, enabled).
    // Without a scale_tween the panel is set to scale 0 at once.
    void play_close();
    // The closing tween is shrinking.
    bool closing() const;
    // The closing shrink has run to its end (scale 0), until the panel is opened again.
    bool close_finished() const;

    void update() override;
    void on_disable() override;

private:
    popup_animation_def def_;
    float t_ = 0.0f;
    bool playing_ = false;
    bool closed_without_tween_ = false;
};

// Adds the opening animation and the closing scale tween (disabled, 1 -> 0,
// ease-in, unscaled time) to a popup's "bg" object.
popup_animation& add_popup_animations(game_object& bg, popup_animation_def def = {});

}  // namespace pb
