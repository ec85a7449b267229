/*
 * Builds a small physics arena under two scene names, differing only in how many loose balls are
 * spawned. Pointer events on the object "unit" gather a pull vector in its sling component, and
 * the release turns that vector into a force on the same object's rigid body. A state dump
 * callback finds that object again by name and reads the sling's counters, so the name and the
 * component must stay together.
 */
#include "scenes/sandbox.h"

#include <string>

#include "platform/automation/state_dump.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/render/sprite.h"

namespace sandbox {

namespace {

// Scene values.
constexpr float k_arena_width = 12.8f;     // world units
constexpr float k_arena_height = 7.2f;     // world units
constexpr float k_wall = 0.4f;             // wall thickness, world units
constexpr float k_ball_radius = 0.35f;     // world units
constexpr float k_sling_radius = 0.5f;     // world units
constexpr float k_sling_force = 500.0f;    // newtons per world unit of pull, applied for one step
constexpr float k_max_pull = 1.2f;         // world units
constexpr float k_bounciness = 0.6f;

// The sling ball: press on it, drag back, release to fling it the other way.
class sling : public pb::behaviour {
public:
    int launches = 0;
    bool dragging = false;
    pb::vec2 pull{};

    void on_pointer_down() override {
        dragging = true;
        // Cleared so that a press released without any drag has length zero; otherwise a plain tap
        // would repeat the previous fling.
        pull = {};
    }
    void on_pointer_drag() override {
        if (!dragging) return;
        const pb::vec2 touch = eng().main_camera().screen_to_world(eng().input().pointer_position());
        pull = touch - owner().position();
        // Limits the length and keeps the direction: a touch 3 units left of the ball gives a pull
        // of (-1.2, 0).
        if (pull.length() > k_max_pull) pull = pull.normalized() * k_max_pull;
    }
    void on_pointer_up() override {
        if (!dragging) return;
        // Cleared before the length test, so a release too short to fling still ends the drag.
        dragging = false;
        if (pull.length() < 0.2f) return;
        // Δv = F·dt/m over the next step: a full pull of 1.2 at mass 1 gives about 12 units/s.
        owner().body()->add_force(-pull * k_sling_force);
        // Counts flings, not releases: a pull shorter than 0.2 has already returned.
        ++launches;
    }
};

// `pos` is the wall's centre. A wall gets a collider and no rigid body, and all four carry the tag
// "bottom", the ceiling and sides included.
void add_wall(pb::engine& e, const char* name, pb::vec2 pos, pb::vec2 size) {
    pb::game_object& w = e.create_object(name);
    w.set_tag("bottom");
    w.set_position(pos);
    w.add_component<pb::collider>(pb::collider_def{.kind = pb::collider_def::shape::box, .size = size,
                                                   .material = {.friction = 0.3f, .bounciness = k_bounciness}});
}

}  // namespace

void register_scene(pb::engine& engine, int ball_count) {
    register_scene_as(engine, "sandbox", ball_count);
    register_scene_as(engine, "sandbox_sling", 0);
}

void register_scene_as(pb::engine& engine, const char* name, int ball_count) {
    // The dump shows what the sling ball did, so tests can see input reach the game.
    pb::register_dump_section("sandbox", [] {
        nlohmann::ordered_json j = nlohmann::ordered_json::object();
        // Looked up anew at each dump. Without an engine, a "unit" or a sling on it, the section
        // is an empty object.
        if (pb::engine::exists())
            if (pb::game_object* unit = pb::engine::current().find("unit"))
                if (auto* s = unit->get_component<sling>()) {
                    j["launches"] = s->launches;
                    j["dragging"] = s->dragging;
                }
        return j;
    });
    // The count is captured by value because the builder runs after this function may have
    // returned.
    engine.register_scene(name, [ball_count](pb::engine& e) {
        e.debug_draw_physics = true;
        pb::game_object& bg = e.create_object("background");
        bg.add_component<pb::sprite>(pb::sprite_def{.picture = "maps/1/bg", .size = {12.8f, 9.6f}, .layer = -10, .cover_view = true});
        // Walls are moved inwards by half their thickness, so their outer faces lie on the arena's
        // edge: the floor's centre is at -3.6 + 0.2 = -3.4, and it spans -3.6 to -3.2. The free
        // space inside is 12.0 by 6.4.
        const float hw = k_arena_width * 0.5f, hh = k_arena_height * 0.5f;
        add_wall(e, "floor", {0.0f, -hh + k_wall * 0.5f}, {k_arena_width, k_wall});
        add_wall(e, "ceiling", {0.0f, hh - k_wall * 0.5f}, {k_arena_width, k_wall});
        add_wall(e, "leftwall", {-hw + k_wall * 0.5f, 0.0f}, {k_wall, k_arena_height});
        add_wall(e, "rightwall", {hw - k_wall * 0.5f, 0.0f}, {k_wall, k_arena_height});

        for (int i = 0; i < ball_count; ++i) {
            pb::game_object& b = e.create_object("ball" + std::to_string(i));
            b.set_tag("monster");
            // Even the largest ball, radius 0.49, starts clear of the walls and of the sling ball:
            // its top is at most 2.99 under a ceiling at 3.2. Two balls may still start
            // overlapping.
            b.set_position({pb::rng().range(-5.0f, 5.0f), pb::rng().range(-1.0f, 2.5f)});
            // Upright, as monsters stand: their pictures are not centred on the body.
            b.add_component<pb::rigid_body>(pb::rigid_body_def{.mass = 0.5f, .freeze_rotation = true});
            const float radius = k_ball_radius * pb::rng().range(0.7f, 1.4f);
            b.add_component<pb::collider>(pb::collider_def{.radius = radius, .material = {.friction = 0.3f, .bounciness = k_bounciness}});
            // Pictures run from 1 to 32 and then repeat: ball 0 and ball 32 both use picture 1.
            b.add_component<pb::sprite>(pb::sprite_def{.picture = "monsters/" + std::to_string(1 + i % 32) + "/1",
                                                       .size = {radius * 2.6f, radius * 2.6f}, .flip_x = true});
            b.body()->set_velocity({pb::rng().range(-4.0f, 4.0f), pb::rng().range(-1.0f, 4.0f)});
        }

        pb::game_object& s = e.create_object("unit");
        s.set_tag("Player");
        s.set_position({-4.0f, -2.5f});
        // The launch speed depends on this mass: at 2.0 the same pull would give half the speed.
        s.add_component<pb::rigid_body>(pb::rigid_body_def{.mass = 1.0f, .continuous = true});
        s.add_component<pb::collider>(pb::collider_def{.radius = k_sling_radius, .material = {.friction = 0.3f, .bounciness = k_bounciness}});
        s.add_component<pb::sprite>(pb::sprite_def{.picture = "char/1/1", .size = {k_sling_radius * 2.6f, k_sling_radius * 2.6f}, .order = 1});
        s.add_component<sling>();
    });
}

}  // namespace sandbox
