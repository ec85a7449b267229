/*
 * Runs an engine without a window: the constructor seeds the random numbers, installs the UI and
 * the camera effects, and starts simulated audio unless audio is already running. Input calls only
 * queue events; frames() lets the engine consume them and then gives the audio the same fixed
 * time, so sound keeps step with the game.
 */
#include "platform/automation/harness.h"

#include "platform/audio/audio.h"
#include "platform/base/random.h"
#include "platform/render/fx/camera_effects.h"
#include "platform/ui/ui.h"

namespace pb {

harness::harness(uint64_t seed) {
    rng().reseed(seed);
    ui_system::install(engine_);
    camera_effects::install(engine_);
    if (!audio().initialised()) audio().init(audio_mode::simulated);
}

void harness::frames(int n) {
    for (int i = 0; i < n; ++i) {
        engine_.step_frame(k_frame);
        audio().set_app_paused(engine_.input().app_paused());
        audio().update(k_frame);
    }
}

bool harness::load_scene(std::string_view name) {
    if (!engine_.load_scene(name)) return false;
    if (engine_.time().frame > 0) frames(1);  // loads happen at the start of a frame
    return engine_.scene_name() == name;
}

void harness::pointer_down(vec2 p) { engine_.input().push({input_event_kind::pointer_down, p}); }
void harness::pointer_move(vec2 p) { engine_.input().push({input_event_kind::pointer_move, p}); }
void harness::pointer_up(vec2 p) { engine_.input().push({input_event_kind::pointer_up, p}); }

void harness::tap(vec2 p) {
    pointer_down(p);
    frames(1);
    pointer_up(p);
    frames(1);
}

void harness::drag(vec2 from, vec2 to, int n) {
    pointer_down(from);
    frames(1);
    if (n < 1) {  // no moves: straight to the release
        pointer_up(to);
        frames(1);
        return;
    }
    for (int i = 1; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        pointer_move(from + (to - from) * t);
        // The release shares the last move's frame, so n = 4 moves to 0.25, 0.5, 0.75 and 1 of the
        // way and takes five frames with the press.
        if (i == n) pointer_up(to);
        frames(1);
    }
}

void harness::back() { engine_.input().push({input_event_kind::back, {}}); }

void harness::app_pause(bool paused) {
    engine_.input().push({paused ? input_event_kind::pause : input_event_kind::resume, {}});
}

}  // namespace pb
