#pragma once
// In-process test harness over the real game loop: build or load a scene, step
// frames with a fixed frame time, inject pointer and back-key input, find
// objects and read state. Scenario tests use this instead of a window.
#include <string>
#include <string_view>

#include "platform/automation/state_dump.h"
#include "platform/core/engine.h"

namespace pb {

class harness {
public:
    static constexpr float k_frame = 1.0f / 60.0f;

    explicit harness(uint64_t seed = 1);
    engine& eng() { return engine_; }

    // Runs n frames of 1/60 s each.
    void frames(int n = 1);
    // Runs frames until pred() is true or `limit` frames have passed; returns whether it became true.
    template <class F>
    bool run_until(F&& pred, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (pred()) return true;
            frames(1);
        }
        return pred();
    }

    bool load_scene(std::string_view name);
    game_object* find(std::string_view name) { return engine_.find(name); }

    // Input, in screen pixels; world_* variants take world units. Each queues
    // events for the next frame; tap and drag also run the frames they need.
    void pointer_down(vec2 screen);
    void pointer_move(vec2 screen);
    void pointer_up(vec2 screen);
    void tap(vec2 screen);
    void drag(vec2 from, vec2 to, int frames);
    void world_tap(vec2 world) { tap(engine_.main_camera().world_to_screen(world)); }
    void world_drag(vec2 from, vec2 to, int n) {
        drag(engine_.main_camera().world_to_screen(from), engine_.main_camera().world_to_screen(to), n);
    }
    void back();
    void app_pause(bool paused);

    nlohmann::ordered_json dump() const { return make_state_dump(engine_); }

private:
    engine engine_;
};

}  // namespace pb
