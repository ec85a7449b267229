#pragma once
// The engine: owns the scene objects, the physics world, time, input, the
// routine scheduler and the scene registry, and runs one frame at a time.
//
// Frame order:
//   1. pending scene load; input applied; app-pause callbacks
//   2. touch hooks on colliders; engine systems' early_update
//   3. start() for behaviours not started yet
//   4. physics steps from the accumulator: fixed_update, Box2D step, contacts
//   5. update(); routines (seconds, next frame, until); late_update()
//   6. frame hooks (drawing); end-of-frame routines
//   7. destroyed objects are freed
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/camera.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/physics.h"
#include "platform/core/routine.h"

namespace pb {

struct time_state {
    float delta = 0.0f;           // scaled frame time, seconds of game time
    float unscaled_delta = 0.0f;  // real frame time
    float scale = 1.0f;           // global time scale; 0 freezes game time, routines and physics
    float fixed_delta = 0.02f;    // physics step in seconds (the game sets scale * 0.02)
    double time = 0.0;            // game time since start
    double unscaled_time = 0.0;
    uint64_t frame = 0;           // frames completed
    float max_delta = 0.1f;       // longer frames (a stall, a debugger) are clamped to this
    int max_steps_per_frame = 8;  // physics catch-up cap
};

// Engine-wide services that need a slot in the frame (the UI event system).
class engine_system {
public:
    virtual ~engine_system() = default;
    // After input is applied, before start() and physics.
    virtual void early_update(engine&) {}
    // A scene load is about to destroy the old scene's objects (the new scene is built after).
    virtual void on_scene_unloading(engine&) {}
};

// Builds a template's object tree under `root` (a fresh object named by the caller).
using prefab = std::function<void(game_object& root)>;
// Builds a scene's objects.
using scene_builder = std::function<void(engine&)>;

class engine {
public:
    engine();
    ~engine();
    engine(const engine&) = delete;
    engine& operator=(const engine&) = delete;

    // The engine of this process (the most recently constructed one still alive).
    static engine& current();
    static bool exists();

    // --- objects ---
    // Creates an empty active object. Behaviours added to it later wake at once,
    // unless a scene or template is being built (then they wake when it is done).
    game_object& create_object(std::string name, game_object* parent = nullptr);
    // Instantiates a template: builds it, then wakes every behaviour in it.
    game_object& instantiate(const prefab& p, std::string name, game_object* parent = nullptr);
    game_object& instantiate(const prefab& p, std::string name, vec2 position, float rotation_deg,
                             game_object* parent = nullptr);
    // Destroyed at the end of the frame, with its children; inactive at once.
    // Every on_destroy of a pass (a frame's end, a scene unload) runs before any
    // object of it is freed, children before their parents.
    void destroy(game_object& obj);
    // Marks a root object to survive scene loads.
    void dont_destroy_on_load(game_object& obj);
    // First active object of that name (loaded scene and persistent objects), in creation order.
    game_object* find(std::string_view name) const;
    // Every live object in creation order (inactive ones too).
    const std::vector<game_object*>& objects() const { return object_order_; }
    size_t object_count() const { return object_order_.size(); }
    // The live object with this id (see game_object::id), or null once it has been freed.
    game_object* find_by_id(uint64_t id) const;

    // --- scenes ---
    void register_scene(std::string name, scene_builder builder);
    bool has_scene(std::string_view name) const;
    // Loads at the start of the next frame (or at once before the first frame).
    // Returns false for an unknown name.
    bool load_scene(std::string_view name);
    const std::string& scene_name() const { return scene_name_; }
    // A load asked for and not done yet (it happens at the next frame's start).
    bool scene_load_pending() const { return scene_load_pending_; }
    const std::string& pending_scene_name() const { return pending_scene_; }
    std::vector<std::string> scene_names() const;

    // --- frame ---
    // Runs one frame of `unscaled_dt` seconds of real time.
    void step_frame(float unscaled_dt);
    time_state& time() { return time_; }
    const time_state& time() const { return time_; }
    input_state& input() { return input_; }
    const input_state& input() const { return input_; }
    physics_world& physics() { return *physics_; }
    camera& main_camera() { return camera_; }
    const camera& main_camera() const { return camera_; }

    // Called once per frame after late_update (drawing goes here).
    void set_draw_hook(std::function<void()> hook) { draw_hook_ = std::move(hook); }
    // Scenes that want their colliders outlined on screen (the sandbox) set this.
    bool debug_draw_physics = false;
    void request_quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }

    // Engine-owned services, destroyed with the engine.
    template <class T>
    T& add_system(std::unique_ptr<T> s) {
        T& ref = *s;
        systems_.push_back(std::move(s));
        return ref;
    }
    template <class T>
    T* find_system() const {
        for (const auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    // How far the frame is between the last two physics steps (0..1), for drawing.
    float interpolation_alpha() const;

    // Routines waiting right now (for tests and the state dump).
    size_t routine_count() const;

private:
    friend class behaviour;
    friend class game_object;
    friend class rigid_body;
    friend class collider;

    struct routine_slot {
        routine::handle_type handle;
        behaviour* owner = nullptr;
        uint32_t owner_generation = 0;
        uint64_t suspended_frame = 0;
        bool running = false;
        bool dead = false;
    };

    // object lifecycle
    void begin_build();
    void end_build();
    void register_behaviour(behaviour& b);
    void unregister_behaviour(behaviour& b);
    void wake_tree(game_object& root);
    void wake(behaviour& b);
    void notify_active_changed(game_object& obj, bool active);
    static void mark_destroyed(game_object& obj);
    void free_destroyed();
    void notify_destroy(game_object& obj);  // on_destroy for the tree, once per object
    void destroy_now(game_object& obj);
    void do_load_scene();

    // behaviours
    // Execution order first, creation order among equals.
    static bool runs_before(const behaviour* a, const behaviour* b);
    void behaviours_order_changed() { order_dirty_ = true; }
    void merge_new_behaviours();
    void run_starts();
    void ensure_started(behaviour& b);
    template <class F>
    void for_each_behaviour(uint8_t callbacks, F&& f);

    // routines
    void start_routine(behaviour& owner, routine r);
    void drop_routines(behaviour& owner);
    void resume(size_t slot_index);
    void run_routines(wait_kind phase);
    void compact_routines();

    // physics
    void run_physics();
    void deliver_contacts();
    void update_pointer_hooks();

    time_state time_;
    input_state input_;
    camera camera_;
    std::unique_ptr<physics_world> physics_;
    double accumulator_ = 0.0;

    std::vector<std::unique_ptr<game_object>> owned_;
    std::vector<game_object*> object_order_;
    uint64_t next_object_id_ = 1;
    uint64_t next_behaviour_sequence_ = 1;
    int build_depth_ = 0;
    bool destroy_pending_ = false;

    std::vector<behaviour*> behaviours_;      // sorted by (execution order, sequence)
    std::vector<behaviour*> new_behaviours_;  // merged in at the start of each phase
    bool behaviours_dirty_ = false;           // null entries to compact
    bool order_dirty_ = false;                // an execution order changed: resort
    bool starts_pending_ = false;             // some woken behaviour may not have started yet
    std::vector<behaviour*> pending_wake_;    // registered while building, woken when it ends

    std::vector<routine_slot> routines_;
    bool routines_dirty_ = false;

    struct scene_entry { std::string name; scene_builder builder; };
    std::vector<scene_entry> scenes_;
    std::string scene_name_;
    std::string pending_scene_;
    bool scene_load_pending_ = false;
    bool loading_scene_ = false;  // inside do_load_scene (unloading or building)

    // the object whose collider received the current press (touch hooks)
    uint64_t pointer_target_id_ = 0;
    game_object* pointer_target_ = nullptr;

    std::vector<std::unique_ptr<engine_system>> systems_;
    std::function<void()> draw_hook_;
    bool quit_requested_ = false;
    bool in_frame_ = false;
    engine* previous_current_ = nullptr;
};

// Shorthands for game code.
inline engine& eng() { return engine::current(); }
inline game_object* find_object(std::string_view name) { return engine::current().find(name); }

}  // namespace pb
