/*
 * Ties a Box2D world to the game's object tree. Bodies and fixtures are built when components
 * attach and destroyed when they detach, and poses go to Box2D through on_transform_set and come
 * back through sync_to_object. During a step the listener just records contacts, because the world
 * is locked then and bodies cannot be created or destroyed. A collider puts its fixture on the
 * nearest rigid body up the tree, or on a static body of its own; adding or removing a fixture on
 * a rigid body runs apply_mass, so the body keeps its set mass. Angles are degrees on the game's
 * side and radians in Box2D.
 */
#include "platform/core/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace pb {

namespace {
b2Vec2 to_b2(vec2 v) { return {v.x, v.y}; }
vec2 from_b2(const b2Vec2& v) { return {v.x, v.y}; }

b2BodyType to_b2(body_type t) {
    switch (t) {
        case body_type::static_body: return b2_staticBody;
        case body_type::kinematic: return b2_kinematicBody;
        case body_type::dynamic: break;
    }
    return b2_dynamicBody;
}

// create_fixture stores the pointer; a fixture made without one gives null, which callers check
// for.
collider* collider_of(b2Fixture* f) { return reinterpret_cast<collider*>(f->GetUserData().pointer); }

// Finite floats only reach Box2D: a NaN would spread through the whole world.
bool finite(float v) { return std::isfinite(v); }
}  // namespace

// ---------------------------------------------------------------------------
// physics_world
// ---------------------------------------------------------------------------

class physics_world::listener : public b2ContactListener {
public:
    explicit listener(physics_world& w) : world_(w) {}
    void BeginContact(b2Contact* contact) override {
        collider* a = collider_of(contact->GetFixtureA());
        collider* b = collider_of(contact->GetFixtureB());
        if (!a || !b) return;
        recorded_contact rc;
        rc.a = a;
        rc.b = b;
        // The ids are copied now, so an owner can be identified later without following the
        // collider pointers.
        rc.a_id = a->owner().id();
        rc.b_id = b->owner().id();
        rc.sensor = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
        // Box2D computes no contact points for sensors, so the normal stays zero and the position
        // of b's owner serves as the point.
        if (!rc.sensor) {
            b2WorldManifold wm;
            contact->GetWorldManifold(&wm);
            rc.normal = from_b2(wm.normal);
            rc.point = contact->GetManifold()->pointCount > 0 ? from_b2(wm.points[0]) : vec2{};
        } else {
            rc.point = b->owner().position();
        }
        world_.contacts_.push_back(rc);
    }

private:
    physics_world& world_;
};

physics_world::physics_world(vec2 gravity)
    : world_(std::make_unique<b2World>(to_b2(gravity))), listener_(std::make_unique<listener>(*this)) {
    world_->SetContactListener(listener_.get());
    // Sweeps dynamic bodies against static and kinematic ones so fast ones do not pass through;
    // those marked as bullets in on_attached are swept against other dynamic bodies too.
    world_->SetContinuousPhysics(true);
    contacts_.reserve(1024);
    bodies_.reserve(512);
}

physics_world::~physics_world() {
    // Members are destroyed in reverse order, the listener before the world, so it is unhooked
    // first and the world never points to a freed one.
    world_->SetContactListener(nullptr);
}

vec2 physics_world::gravity() const { return from_b2(world_->GetGravity()); }
void physics_world::set_gravity(vec2 g) {
    if (is_finite(g)) world_->SetGravity(to_b2(g));
}

bool physics_world::locked() const { return world_->IsLocked(); }

// Saves the poses before stepping, as afterwards the old ones are gone. Copying new poses to the
// objects and emptying contacts_ are left to the caller.
void physics_world::step(float dt) {
    for (rigid_body* rb : bodies_) {
        rb->prev_position_ = from_b2(rb->body_->GetPosition());
        rb->prev_rotation_ = rad_to_deg(rb->body_->GetAngle());
    }
    world_->Step(dt, 8, 3);
}

collider* physics_world::collider_at(vec2 p) const {
    struct query : b2QueryCallback {
        b2Vec2 point;
        collider* best = nullptr;
        bool ReportFixture(b2Fixture* f) override {
            // The query matches broad-phase boxes, which are larger than the shapes, so the point
            // needs an exact test. Returning true carries on the search, so later fixtures can
            // still win.
            if (!f->TestPoint(point)) return true;
            collider* c = collider_of(f);
            if (c && c->owner().active_in_hierarchy() && (!best || c->owner().id() > best->owner().id())) best = c;
            return true;
        }
    } q;
    q.point = to_b2(p);
    b2AABB box;
    box.lowerBound = {p.x - 0.001f, p.y - 0.001f};
    box.upperBound = {p.x + 0.001f, p.y + 0.001f};
    world_->QueryAABB(&q, box);
    return q.best;
}

// ---------------------------------------------------------------------------
// rigid_body
// ---------------------------------------------------------------------------

rigid_body::rigid_body(const rigid_body_def& def) : def_(def), mass_(def.mass > 0.0f ? def.mass : 1.0f) {}

rigid_body::~rigid_body() { assert(!body_ && "rigid body destroyed while still in the world"); }

void rigid_body::on_attached() {
    physics_world& pw = eng().physics();
    assert(!pw.locked() && "bodies cannot be created during a physics step");
    b2BodyDef bd;
    bd.type = to_b2(def_.type);
    bd.position = to_b2(owner().position());
    bd.angle = deg_to_rad(owner().rotation());
    bd.gravityScale = def_.gravity_scale;
    bd.linearDamping = def_.linear_drag;
    bd.angularDamping = def_.angular_drag;
    bd.fixedRotation = def_.freeze_rotation;
    bd.bullet = def_.continuous;
    bd.enabled = owner().active_in_hierarchy();
    bd.userData.pointer = reinterpret_cast<uintptr_t>(this);
    body_ = pw.native().CreateBody(&bd);
    pw.bodies_.push_back(this);
    // Starting both poses equal keeps the first drawn frames from sweeping in from the origin.
    prev_position_ = owner().position();
    prev_rotation_ = owner().rotation();
    // Colliders added before the body, on this object or its children, move onto it.
    collider::reattach_subtree(owner());
    // Needed for a body without colliders, where no fixture change has applied the mass.
    apply_mass();
}

void rigid_body::on_detached() {
    if (!body_) return;
    physics_world& pw = eng().physics();
    // Every collider still on the body lets go of its fixture first: DestroyBody
    // frees the fixtures and would leave those colliders holding freed ones.
    while (b2Fixture* f = body_->GetFixtureList()) {
        // Each pass must remove one fixture or the loop would not end: through its collider, which
        // then forgets it, or directly when no collider claims it.
        collider* col = collider_of(f);
        if (col && col->fixture_ == f) col->destroy_fixture();
        else body_->DestroyFixture(f);
    }
    pw.native().DestroyBody(body_);
    body_ = nullptr;
    pw.bodies_.erase(std::remove(pw.bodies_.begin(), pw.bodies_.end(), this), pw.bodies_.end());
}

void rigid_body::on_hierarchy_active_changed(bool active) {
    if (!body_) return;
    // The pose goes first, because enabling puts the fixtures back into the broad phase wherever
    // the body is at that moment.
    if (active) on_transform_set();
    body_->SetEnabled(active);
}

void rigid_body::on_transform_set() {
    if (!body_) return;
    const vec2 p = owner().position();
    const float r = owner().rotation();
    // A bad pose is dropped and the body keeps its last good one.
    if (!is_finite(p) || !finite(r)) return;
    body_->SetTransform(to_b2(p), deg_to_rad(r));
    // SetTransform does not wake a sleeping body, which could then hang in the air at its new
    // place.
    body_->SetAwake(true);
    // Moving the previous pose along makes this a jump, not a slide drawn between steps.
    prev_position_ = p;
    prev_rotation_ = r;
}

// Needs a live body_. The step does not move disabled or static bodies, so their objects keep the
// pose they have.
void rigid_body::sync_to_object() {
    if (!body_->IsEnabled() || !body_->IsAwake() || body_->GetType() == b2_staticBody) return;
    owner().set_pose_from_body(from_b2(body_->GetPosition()), rad_to_deg(body_->GetAngle()));
}

void rigid_body::apply_mass() {
    if (!body_ || body_->GetType() != b2_dynamicBody) return;
    body_->ResetMassData();
    b2MassData md;
    body_->GetMassData(&md);
    const float center_sq = md.center.LengthSquared();
    float inertia_center;
    if (md.mass > 0.0f) {
        inertia_center = (md.I - md.mass * center_sq) * (mass_ / md.mass);
    } else {
        inertia_center = 0.5f * mass_ * 0.25f;  // a disc of radius 0.5 when there is no collider yet
        md.center.SetZero();
    }
    md.mass = mass_;
    md.I = inertia_center + mass_ * md.center.LengthSquared();
    body_->SetMassData(&md);
}

body_type rigid_body::type() const {
    switch (body_ ? body_->GetType() : to_b2(def_.type)) {
        case b2_staticBody: return body_type::static_body;
        case b2_kinematicBody: return body_type::kinematic;
        case b2_dynamicBody: break;
    }
    return body_type::dynamic;
}

void rigid_body::set_type(body_type t) {
    // Kept in def_ as well, so a change made while there is no body is used when on_attached
    // builds one. The gravity scale, drag and freeze setters do the same.
    def_.type = t;
    if (!body_ || body_->GetType() == to_b2(t)) return;
    assert(!eng().physics().locked());
    body_->SetType(to_b2(t));
    // SetType recomputes the mass from the fixtures, so mass_ must be put back.
    apply_mass();
}

vec2 rigid_body::velocity() const { return body_ ? from_b2(body_->GetLinearVelocity()) : vec2{}; }
// Without a body the value is dropped, as no field holds it, and velocity() reads zero.
void rigid_body::set_velocity(vec2 v) {
    if (body_ && is_finite(v)) body_->SetLinearVelocity(to_b2(v));
}
float rigid_body::angular_velocity() const { return body_ ? rad_to_deg(body_->GetAngularVelocity()) : 0.0f; }
void rigid_body::set_angular_velocity(float deg) {
    if (body_ && finite(deg)) body_->SetAngularVelocity(deg_to_rad(deg));
}
float rigid_body::gravity_scale() const { return body_ ? body_->GetGravityScale() : def_.gravity_scale; }
void rigid_body::set_gravity_scale(float g) {
    if (!finite(g)) return;
    def_.gravity_scale = g;
    // A new gravity scale does not wake a sleeping body by itself, so it would not start to fall.
    if (body_) { body_->SetGravityScale(g); body_->SetAwake(true); }
}
void rigid_body::set_mass(float kg) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // infinity is caught by the second test.
    if (!(kg > 0.0f) || !finite(kg)) return;
    mass_ = kg;
    apply_mass();
}
float rigid_body::linear_drag() const { return body_ ? body_->GetLinearDamping() : def_.linear_drag; }
void rigid_body::set_linear_drag(float d) {
    // Zero means no drag. A small negative value would make 1 / (1 + dt * drag) exceed 1 and speed
    // the body up.
    if (!finite(d) || d < 0.0f) return;
    def_.linear_drag = d;
    if (body_) body_->SetLinearDamping(d);
}
float rigid_body::angular_drag() const { return body_ ? body_->GetAngularDamping() : def_.angular_drag; }
void rigid_body::set_angular_drag(float d) {
    if (!finite(d) || d < 0.0f) return;
    def_.angular_drag = d;
    if (body_) body_->SetAngularDamping(d);
}
bool rigid_body::freeze_rotation() const { return body_ ? body_->IsFixedRotation() : def_.freeze_rotation; }
void rigid_body::set_freeze_rotation(bool f) {
    def_.freeze_rotation = f;
    if (body_) body_->SetFixedRotation(f);
    // SetFixedRotation also resets the mass to the fixtures' own, so mass_ is applied again.
    apply_mass();
}

void rigid_body::add_force(vec2 f) {
    // The true wakes the body; Box2D ignores a force on one left asleep.
    if (body_ && is_finite(f)) body_->ApplyForceToCenter(to_b2(f), true);
}
void rigid_body::add_torque(float t) {
    if (body_ && finite(t)) body_->ApplyTorque(t, true);
}
void rigid_body::add_impulse(vec2 i) {
    if (body_ && is_finite(i)) body_->ApplyLinearImpulseToCenter(to_b2(i), true);
}
bool rigid_body::is_at_rest() const {
    if (!body_) return true;
    const b2Vec2 v = body_->GetLinearVelocity();
    // Exact zero is reachable because Box2D clears the velocities of a body it puts to sleep. A
    // body still creeping does not count as at rest.
    return v.x == 0.0f && v.y == 0.0f && body_->GetAngularVelocity() == 0.0f;
}
bool rigid_body::is_awake() const { return body_ && body_->IsAwake(); }

// ---------------------------------------------------------------------------
// collider
// ---------------------------------------------------------------------------

collider::collider(const collider_def& def) : def_(def) {}

collider::~collider() { assert(!fixture_ && "collider destroyed while its fixture exists"); }

void collider::on_attached() { create_fixture(); }

void collider::on_detached() {
    destroy_fixture();
}

void collider::on_hierarchy_active_changed(bool active) {
    // A collider on a child of a body is switched on and off with its own object.
    if (fixture_ && attached_body_ && &attached_body_->owner() != &owner()) {
        // The fixture's offset and angle were fixed in the body's frame when it was built, so it
        // is built anew from the child's present pose.
        if (active) { destroy_fixture(); create_fixture(); }
        else destroy_fixture();
        return;
    }
    // Covers a child that was inactive when create_fixture ran, or whose fixture was removed when
    // it was switched off.
    if (!fixture_ && active) create_fixture();
    if (own_static_) {
        if (active) {
            own_static_->SetTransform(to_b2(owner().position()), deg_to_rad(owner().rotation()));
        }
        own_static_->SetEnabled(active);
    }
}

void collider::create_fixture() {
    physics_world& pw = eng().physics();
    assert(!pw.locked() && "colliders cannot be created during a physics step");
    if (fixture_) return;
    attached_body_ = nearest_body();
    b2Body* target = nullptr;
    vec2 offset = def_.offset;
    float angle = deg_to_rad(def_.angle);
    const vec2 scale = owner().lossy_scale();
    if (attached_body_) {
        target = attached_body_->native();
        if (&attached_body_->owner() != &owner()) {
            // The body may be active while this child is not, so the child gets no fixture until
            // on_hierarchy_active_changed calls here again.
            if (!owner().active_in_hierarchy()) return;
            const game_object& body_obj = attached_body_->owner();
            // In the body's frame, in world units: Box2D bodies have no scale.
            offset = rotate(owner().transform_point(def_.offset) - body_obj.position(), -body_obj.rotation());
            // Only the turn relative to the body counts: a child at 90 degrees on a body at 30
            // adds 60.
            angle += deg_to_rad(owner().rotation() - body_obj.rotation());
        } else {
            offset = {def_.offset.x * scale.x, def_.offset.y * scale.y};
        }
    } else {
        // This body sits at the object's own pose, so the offset needs scaling but no turning.
        if (!own_static_) {
            b2BodyDef bd;
            bd.type = b2_staticBody;
            bd.position = to_b2(owner().position());
            bd.angle = deg_to_rad(owner().rotation());
            bd.enabled = owner().active_in_hierarchy();
            own_static_ = pw.native().CreateBody(&bd);
        }
        target = own_static_;
        offset = {def_.offset.x * scale.x, def_.offset.y * scale.y};
    }

    b2CircleShape circle;
    b2PolygonShape box;
    b2FixtureDef fd;
    if (def_.kind == collider_def::shape::circle) {
        // A circle cannot stretch into an ellipse, so the larger axis wins: radius 0.5 at scale
        // (2, -3) gives 1.5.
        circle.m_radius = def_.radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
        circle.m_p = to_b2(offset);
        fd.shape = &circle;
    } else {
        // SetAsBox takes half extents: size (2, 1) at scale (1.5, 1) gives 1.5 and 0.5. The
        // absolute values keep a mirrored object's box positive.
        box.SetAsBox(0.5f * def_.size.x * std::fabs(scale.x), 0.5f * def_.size.y * std::fabs(scale.y), to_b2(offset), angle);
        fd.shape = &box;
    }
    // Equal density gives each fixture a share of the mass by its area; apply_mass then sets the
    // total.
    fd.density = 1.0f;
    fd.friction = def_.material.friction;
    fd.restitution = def_.material.bounciness;
    fd.isSensor = def_.is_trigger;
    fd.filter.categoryBits = def_.category;
    fd.filter.maskBits = def_.mask;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(this);
    // Box2D copies the shape, so the local circle and box may go out of scope.
    fixture_ = target->CreateFixture(&fd);
    if (attached_body_) attached_body_->apply_mass();
}

// With nothing built this just clears attached_body_, so callers need not check first.
void collider::destroy_fixture() {
    if (fixture_) {
        b2Body* b = fixture_->GetBody();
        b->DestroyFixture(fixture_);
        fixture_ = nullptr;
        if (attached_body_) attached_body_->apply_mass();
    }
    if (own_static_) {
        eng().physics().native().DestroyBody(own_static_);
        own_static_ = nullptr;
    }
    // Cleared last, because apply_mass above still needs it.
    attached_body_ = nullptr;
}

rigid_body* collider::nearest_body() const {
    for (game_object* o = &owner(); o; o = o->parent())
        if (o->body()) return o->body();
    return nullptr;
}

void collider::reattach_subtree(game_object& root) {
    for (auto& c : root.components())
        if (auto* col = dynamic_cast<collider*>(c.get()); col && col->nearest_body() != col->attached_body_) {
            // The old fixture has to go first, since create_fixture returns early while one
            // exists.
            col->destroy_fixture();
            col->create_fixture();
        }
    // Below a descendant with a body of its own, colliders stay on that body.
    for (game_object* child : root.children())
        if (!child->body()) reattach_subtree(*child);
}

void collider::set_trigger(bool trigger) {
    def_.is_trigger = trigger;
    if (fixture_) fixture_->SetSensor(trigger);
}

void collider::set_material(const physics_material& m) {
    def_.material = m;
    if (fixture_) {
        // Box2D mixes these values when a contact is created, so pairs already in contact keep the
        // old ones until a new contact forms.
        fixture_->SetFriction(m.friction);
        fixture_->SetRestitution(m.bounciness);
    }
}

void collider::set_radius(float r) {
    if (!(r > 0.0f) || !finite(r)) return;
    def_.radius = r;
    // On a box m_radius is the polygon's thin skin, not its size, so the shape is left alone
    // there.
    if (fixture_ && def_.kind == collider_def::shape::circle) {
        const vec2 s = owner().lossy_scale();
        fixture_->GetShape()->m_radius = r * std::max(std::fabs(s.x), std::fabs(s.y));
        // Setting the pose it already has recomputes the fixture's broad-phase box:
        // a static body's is never recomputed otherwise, and a grown trigger would
        // miss what is already inside it.
        b2Body* b = fixture_->GetBody();
        b->SetTransform(b->GetPosition(), b->GetAngle());
        if (attached_body_) attached_body_->apply_mass();
    }
}

// Tests the shape alone: a fixture on a disabled body still answers, while a collider without a
// fixture contains nothing.
bool collider::contains(vec2 p) const { return fixture_ && fixture_->TestPoint(to_b2(p)); }

}  // namespace pb
