#pragma once
// 2D rigid bodies and colliders over Box2D. World units are the game's units
// (the arena is 12.8 wide); angles in degrees; masses in kilograms.
//
// Contacts are recorded during the Box2D step and delivered to behaviours
// after it returns, so a handler may deactivate, move, re-type or push any body.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/component.h"

class b2Body;
class b2Fixture;
class b2World;

namespace pb {

class collider;

enum class body_type : uint8_t { static_body, kinematic, dynamic };

struct physics_material {
    float friction = 0.4f;
    float bounciness = 0.0f;  // restitution, 0..1
};

struct rigid_body_def {
    body_type type = body_type::dynamic;
    float mass = 1.0f;           // kg; overrides the collider-derived mass
    float gravity_scale = 1.0f;
    float linear_drag = 0.0f;    // v *= 1 / (1 + dt * drag) each step
    float angular_drag = 0.05f;
    bool freeze_rotation = false;
    bool continuous = false;     // continuous collision against other moving bodies (fast projectiles)
};

class rigid_body : public component {
public:
    explicit rigid_body(const rigid_body_def& def = {});
    ~rigid_body() override;

    body_type type() const;
    void set_type(body_type type);
    bool is_kinematic() const { return type() == body_type::kinematic; }

    vec2 velocity() const;
    void set_velocity(vec2 v);
    float angular_velocity() const;  // degrees per second
    void set_angular_velocity(float deg_per_s);
    float gravity_scale() const;
    void set_gravity_scale(float g);
    float mass() const { return mass_; }
    void set_mass(float kg);
    float linear_drag() const;
    void set_linear_drag(float drag);
    float angular_drag() const;
    void set_angular_drag(float drag);
    bool freeze_rotation() const;
    void set_freeze_rotation(bool freeze);

    // Continuous force in newtons: accumulated and applied over the next step,
    // so one step of dt changes velocity by F * dt / m. Cleared after each step.
    void add_force(vec2 force);
    void add_torque(float torque);
    // Instant change of momentum: velocity += impulse / m.
    void add_impulse(vec2 impulse);
    // True when linear and angular velocity are both exactly zero.
    bool is_at_rest() const;
    bool is_awake() const;

    // Pose before the last step, for drawing between steps.
    vec2 previous_position() const { return prev_position_; }
    float previous_rotation() const { return prev_rotation_; }

    b2Body* native() const { return body_; }

protected:
    void on_attached() override;
    void on_hierarchy_active_changed(bool active) override;
    void on_detached() override;

private:
    friend class collider;
    friend class physics_world;
    friend class game_object;
    friend class engine;
    void apply_mass();
    // The object's transform was set by game code: move the body there.
    void on_transform_set();
    // Copies the body's pose to the object after a step.
    void sync_to_object();

    rigid_body_def def_;
    b2Body* body_ = nullptr;
    float mass_ = 1.0f;
    vec2 prev_position_{};
    float prev_rotation_ = 0.0f;
};

struct collider_def {
    enum class shape : uint8_t { circle, box } kind = shape::circle;
    float radius = 0.5f;           // circle
    vec2 size{1.0f, 1.0f};         // box: full width and height
    vec2 offset{};                 // centre relative to the object
    float angle = 0.0f;            // box rotation relative to the object, degrees
    bool is_trigger = false;       // overlaps are reported, nothing collides
    physics_material material{};
    uint16_t category = 0x0001;    // collision filtering bits
    uint16_t mask = 0xFFFF;
};

// A collider attaches to the rigid_body of its own object, or of the nearest
// ancestor that has one; with neither, it gets a static body of its own.
class collider : public component {
public:
    explicit collider(const collider_def& def = {});
    ~collider() override;

    const collider_def& def() const { return def_; }
    bool is_trigger() const { return def_.is_trigger; }
    void set_trigger(bool trigger);
    void set_material(const physics_material& m);
    void set_radius(float r);  // circles only
    // Whether the world point lies inside this collider.
    bool contains(vec2 world_point) const;
    // The rigid body this collider's fixture lives on (null for a static collider).
    rigid_body* attached_body() const { return attached_body_; }

protected:
    void on_attached() override;
    void on_hierarchy_active_changed(bool active) override;
    void on_detached() override;

private:
    friend class physics_world;
    friend class rigid_body;
    friend class game_object;
    void create_fixture();
    void destroy_fixture();
    // The body of this object, or of the nearest ancestor that has one.
    rigid_body* nearest_body() const;
    // Moves the colliders of `root` and its descendants onto their nearest body
    // after the hierarchy or the bodies in it changed.
    static void reattach_subtree(game_object& root);

    collider_def def_;
    b2Fixture* fixture_ = nullptr;
    rigid_body* attached_body_ = nullptr;
    b2Body* own_static_ = nullptr;  // a static body of its own, when no rigid body is found
};

// A contact recorded during a step, delivered after it.
struct recorded_contact {
    collider* a = nullptr;
    collider* b = nullptr;
    uint64_t a_id = 0;
    uint64_t b_id = 0;
    vec2 point{};
    vec2 normal{};  // from a towards b
    bool sensor = false;
};

class physics_world {
public:
    explicit physics_world(vec2 gravity = {0.0f, -9.81f});
    ~physics_world();
    physics_world(const physics_world&) = delete;
    physics_world& operator=(const physics_world&) = delete;

    vec2 gravity() const;
    void set_gravity(vec2 g);

    // One step of dt seconds; recorded contacts are appended to contacts().
    void step(float dt);
    std::vector<recorded_contact>& contacts() { return contacts_; }

    // Top-most collider under a world point (the most recently created wins).
    collider* collider_at(vec2 world_point) const;

    b2World& native() { return *world_; }
    bool locked() const;
    const std::vector<rigid_body*>& bodies() const { return bodies_; }

private:
    friend class rigid_body;
    friend class collider;
    class listener;
    std::unique_ptr<b2World> world_;
    std::unique_ptr<listener> listener_;
    std::vector<recorded_contact> contacts_;
    std::vector<rigid_body*> bodies_;
};

}  // namespace pb
