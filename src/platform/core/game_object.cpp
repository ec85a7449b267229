/*
 * Keeps the scene tree consistent: parent and child links, the effective active state cached on
 * each object, and local transforms from which world poses are computed on demand by walking up
 * the parents. Pose setters convert to local values and then tell the object's own rigid body,
 * while set_pose_from_body takes the opposite direction and leaves the body alone. Activation
 * flows downwards through refresh_active, which set_active and set_parent both call and which can
 * run component callbacks that change the tree midway.
 */
#include "platform/core/game_object.h"

#include <algorithm>
#include <cassert>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/physics.h"

namespace pb {

// Usable only once attach has set owner_, so not from a component's constructor.
engine& component::eng() const { return owner_->eng(); }

game_object::game_object(engine& eng, uint64_t id, std::string name)
    : engine_(&eng), id_(id), name_(std::move(name)) {}

game_object::~game_object() = default;

bool game_object::persistent() const {
    // Only the root's flag counts; one set on a child has no effect while it has a parent.
    const game_object* o = this;
    while (o->parent_) o = o->parent_;
    return o->dont_destroy_on_load_;
}

void game_object::attach(std::unique_ptr<component> c) {
    assert(!destroy_requested_ && "adding a component to a destroyed object");
    c->owner_ = this;
    component* raw = c.get();
    components_.push_back(std::move(c));
    if (auto* b = dynamic_cast<behaviour*>(raw)) behaviours_.push_back(b);
    if (auto* rb = dynamic_cast<rigid_body*>(raw)) {
        assert(!body_ && "an object has at most one rigid body");
        body_ = rb;
    }
    // Comes last so that the callback already finds the owner, the component list and body() up to
    // date.
    raw->on_attached();
}

void game_object::set_active(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    // Under an inactive parent only the object's own flag changes; it takes effect when the parent
    // becomes active.
    refresh_active(parent_ ? parent_->active_in_hierarchy_ : true);
}

void game_object::refresh_active(bool parent_active) {
    // A destroy request overrides both flags, so set_active(true) cannot revive a destroyed
    // object.
    const bool now = parent_active && active_self_ && !destroy_requested_;
    if (now == active_in_hierarchy_) return;
    active_in_hierarchy_ = now;
    // Callbacks run from here (awake, on_enable, on_disable) may add components,
    // flip this object back, or reparent and create children. Components added
    // meanwhile learn the state when attached, so only the ones present now are
    // told; a nested flip has already told everyone the newer state, so stop.
    const size_t count = components_.size();
    for (size_t i = 0; i < count && active_in_hierarchy_ == now; ++i) components_[i]->on_hierarchy_active_changed(now);
    for (size_t i = 0; i < children_.size() && active_in_hierarchy_ == now;) {
        game_object* child = children_[i];
        child->refresh_active(now);
        // A child that moved itself away leaves its next sibling at this index.
        if (i < children_.size() && children_[i] == child) ++i;
    }
}

void game_object::set_parent(game_object* parent, bool keep_world) {
    assert(parent != this);
    if (parent == parent_) return;
    for (auto* p = parent; p; p = p->parent_) assert(p != this && "parenting would make a cycle");
    // Read before relinking, because both values are computed through parent_. The local scale is
    // not converted, so the effective scale can change under the new parent.
    const vec2 world_pos = position();
    const float world_rot = rotation();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keep_world) {
        local_position_ = parent_ ? parent_->inverse_transform_point(world_pos) : world_pos;
        local_rotation_ = parent_ ? world_rot - parent_->rotation() : world_rot;
    }
    // Colliders that rode on the old parent's body move to the new nearest one.
    if (!body_) collider::reattach_subtree(*this);
    // Done after the links and pose are settled, so callbacks see the object in its new place.
    refresh_active(parent_ ? parent_->active_in_hierarchy_ : true);
}

game_object* game_object::find_child(std::string_view path) const {
    const game_object* current = this;
    // For "a/b" the first pass matches "a" and leaves "b". An empty path returns this object, and
    // the first of several equally named siblings wins without backtracking.
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const game_object* next = nullptr;
        for (auto* c : current->children_)
            if (c->name_ == part) { next = c; break; }
        if (!next) return nullptr;
        current = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<game_object*>(current);
}

void game_object::set_local_position(vec2 p) {
    local_position_ = p;
    if (body_) body_->on_transform_set();
}

void game_object::set_local_rotation(float deg) {
    local_rotation_ = deg;
    if (body_) body_->on_transform_set();
}

vec2 game_object::position() const {
    return parent_ ? parent_->transform_point(local_position_) : local_position_;
}

void game_object::set_position(vec2 world) {
    local_position_ = parent_ ? parent_->inverse_transform_point(world) : world;
    if (body_) body_->on_transform_set();
}

float game_object::rotation() const {
    // Angles are summed without wrapping: 350 under a parent and 20 locally gives 370.
    return parent_ ? parent_->rotation() + local_rotation_ : local_rotation_;
}

void game_object::set_rotation(float world_deg) {
    local_rotation_ = parent_ ? world_deg - parent_->rotation() : world_deg;
    if (body_) body_->on_transform_set();
}

vec2 game_object::lossy_scale() const {
    if (!parent_) return local_scale_;
    const vec2 p = parent_->lossy_scale();
    return {p.x * local_scale_.x, p.y * local_scale_.y};
}

vec2 game_object::transform_point(vec2 local) const {
    const vec2 s = lossy_scale();
    return position() + rotate({local.x * s.x, local.y * s.y}, rotation());
}

vec2 game_object::inverse_transform_point(vec2 world) const {
    const vec2 s = lossy_scale();
    const vec2 r = rotate(world - position(), -rotation());
    // Undoes transform_point in reverse order. With position (10, 0), rotation 90 and scale 2,
    // world (10, 4) becomes (0, 4), then (4, 0), then (2, 0). An axis scaled to zero yields 0
    // instead of a division by zero.
    return {s.x != 0.0f ? r.x / s.x : 0.0f, s.y != 0.0f ? r.y / s.y : 0.0f};
}

void game_object::set_pose_from_body(vec2 world_pos, float world_deg) {
    local_position_ = parent_ ? parent_->inverse_transform_point(world_pos) : world_pos;
    local_rotation_ = parent_ ? world_deg - parent_->rotation() : world_deg;
}

}  // namespace pb
