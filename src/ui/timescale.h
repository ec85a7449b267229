#pragma once
// The one owner of the game's time scale and of the physics step that follows
// it. Pause, a rewarded video, slow motion and hit-stop each hold time while
// they are on; the highest-ranked one that is on sets the scale (pause and
// video over slow motion over hit-stop), and with none on time runs at 1.
// Releasing one therefore never restores time behind another still on: a
// hit-stop that ends inside slow motion leaves the slow motion, a pause
// closed over a video leaves the video frozen.
//
// With no hold on, time runs at the scale it had when the first hold came on:
// 1 in play, as nothing else in the game writes the scale; a script or test
// that set its own (non-zero) scale gets it back.
//
// One per engine, found with timescale::of(); its holds are dropped when a
// scene unloads, as the engine then sets the scale back to 1.
#include <array>
#include <cstdint>

#include "platform/core/engine.h"

class timescale : public pb::engine_system {
public:
    enum hold : uint8_t { pause = 0, video, slowmotion, hitstop, hold_count };

    static timescale& of(pb::engine& e);

    // Turns `h` on at `scale` (or changes its scale) and applies the result.
    void set(hold h, float scale);
    // Turns `h` off and applies what the others leave.
    void release(hold h);
    // The player's resume from the pause screen runs time at full speed: the
    // pause ends, and with it the slow motion or hit-stop it froze (they do
    // not come back afterwards). A video still showing keeps time frozen.
    void resume();
    bool on(hold h) const { return holds_[h].on; }
    // The scale `h` holds (meaningful while it is on).
    float scale_of(hold h) const { return holds_[h].scale; }
    // The scale of the highest-ranked hold that is on, else the free scale.
    float scale() const;

    // Physics follows the time scale, so knocked bodies fly in slow motion
    // too: the fixed step becomes the scale in force x 0.02. Called once a
    // frame where the battle (or the map) fixes its step.
    void apply_fixed_step();

    void on_scene_unloading(pb::engine&) override;

private:
    explicit timescale(pb::engine& e) : e_(e) {}
    void apply();

    struct slot {
        bool on = false;
        float scale = 1.0f;
    };
    pb::engine& e_;
    std::array<slot, hold_count> holds_{};
    float free_ = 1.0f;  // the scale with no hold on
};
