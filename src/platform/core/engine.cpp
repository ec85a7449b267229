#include "platform/core/engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/base/log.h"
#include "platform/base/system.h"

namespace pb {

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

namespace {
engine* g_current = nullptr;
}  // namespace

bool engine::runs_before(const behaviour* a, const behaviour* b) {
    return a->execution_order_ != b->execution_order_ ? a->execution_order_ < b->execution_order_
                                                      : a->sequence_ < b->sequence_;
}

engine::engine() : physics_(std::make_unique<physics_world>()) {
    previous_current_ = g_current;
    g_current = this;
    behaviours_.reserve(1024);
    new_behaviours_.reserve(256);
    routines_.reserve(256);
    object_order_.reserve(1024);
    pending_wake_.reserve(256);
}

engine::~engine() {
    // Tear down every object (persistent ones too) while the physics world still exists.
    in_frame_ = false;
    // Every on_destroy first, while all objects are still there to be reached.
    for (size_t i = 0; i < object_order_.size(); ++i)
        if (!object_order_[i]->parent_) notify_destroy(*object_order_[i]);
    while (!object_order_.empty()) {
        game_object* root = object_order_.front();
        while (root->parent()) root = root->parent();
        destroy_now(*root);
    }
    for (auto& slot : routines_)
        if (!slot.dead && slot.handle) slot.handle.destroy();
    routines_.clear();
    systems_.clear();
    physics_.reset();
    // Unlink from the chain of live engines, wherever this one sits in it, so no
    // engine is left pointing at this one.
    if (g_current == this) {
        g_current = previous_current_;
    } else {
        for (engine* e = g_current; e; e = e->previous_current_)
            if (e->previous_current_ == this) { e->previous_current_ = previous_current_; break; }
    }
}

engine& engine::current() {
    assert(g_current && "no engine exists");
    return *g_current;
}

bool engine::exists() { return g_current != nullptr; }

// ---------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------

game_object& engine::create_object(std::string name, game_object* parent) {
    auto* obj = new game_object(*this, next_object_id_++, std::move(name));
    object_order_.push_back(obj);
    if (parent) {
        obj->parent_ = parent;
        parent->children_.push_back(obj);
        obj->active_in_hierarchy_ = parent->active_in_hierarchy_;
    }
    return *obj;
}

void engine::begin_build() { ++build_depth_; }

void engine::end_build() {
    if (--build_depth_ > 0) return;
    // Wake in execution order, then creation order. Waking may build more (a
    // behaviour instantiating a template in awake), which appends to the list.
    pending_wake_.erase(std::remove(pending_wake_.begin(), pending_wake_.end(), nullptr), pending_wake_.end());
    // Sequences are unique, so a plain sort is already stable (and needs no buffer).
    std::sort(pending_wake_.begin(), pending_wake_.end(), runs_before);
    std::vector<behaviour*> batch;
    batch.swap(pending_wake_);
    for (behaviour* b : batch)
        if (b && b->owner().active_in_hierarchy()) wake(*b);
    batch.clear();
    if (pending_wake_.empty()) pending_wake_.swap(batch);  // keep the capacity
}

game_object& engine::instantiate(const prefab& p, std::string name, game_object* parent) {
    begin_build();
    game_object& root = create_object(std::move(name), parent);
    if (p) p(root);
    end_build();
    return root;
}

game_object& engine::instantiate(const prefab& p, std::string name, vec2 position, float rotation_deg,
                                 game_object* parent) {
    // Place the root before its children and bodies are built, so they start in place.
    begin_build();
    game_object& root = create_object(std::move(name), parent);
    root.set_position(position);
    root.set_rotation(rotation_deg);
    if (p) p(root);
    end_build();
    return root;
}

void engine::destroy(game_object& obj) {
    if (obj.destroy_requested_) return;
    // Mark the whole tree first, then deactivate it: routines drop, on_disable runs.
    mark_destroyed(obj);
    obj.refresh_active(false);
    destroy_pending_ = true;
}

void engine::mark_destroyed(game_object& obj) {
    // Recursive rather than with a work list, so destroying in battle allocates nothing.
    obj.destroy_requested_ = true;
    for (game_object* c : obj.children_) mark_destroyed(*c);
}

void engine::dont_destroy_on_load(game_object& obj) {
    game_object* root = &obj;
    while (root->parent_) root = root->parent_;
    root->dont_destroy_on_load_ = true;
}

game_object* engine::find(std::string_view name) const {
    for (game_object* o : object_order_)
        if (o->active_in_hierarchy_ && !o->destroy_requested_ && o->name_ == name) return o;
    return nullptr;
}

game_object* engine::find_by_id(uint64_t id) const {
    if (id == 0) return nullptr;
    for (game_object* o : object_order_)
        if (o->id() == id) return o;
    return nullptr;
}

void engine::free_destroyed() {
    if (!destroy_pending_) return;
    // Roots of destroyed subtrees: marked objects whose parent is not marked.
    const auto is_root = [](const game_object* o) {
        return o->destroy_requested_ && (!o->parent_ || !o->parent_->destroy_requested_);
    };
    // on_destroy for everything going before anything is freed: one behaviour's
    // on_destroy may reach another object going in the same pass (a unit leaving
    // its manager's list). It may destroy more, which joins this pass.
    while (destroy_pending_) {
        destroy_pending_ = false;
        for (size_t i = 0; i < object_order_.size(); ++i)
            if (is_root(object_order_[i])) notify_destroy(*object_order_[i]);
    }
    for (size_t i = 0; i < object_order_.size();) {
        game_object* o = object_order_[i];
        if (is_root(o)) {
            destroy_now(*o);
            i = 0;  // the order vector changed; restart (rare, small)
            continue;
        }
        ++i;
    }
}

void engine::notify_destroy(game_object& obj) {
    // Children first, as they are freed. Index loops: on_destroy may create objects.
    for (size_t i = obj.children_.size(); i-- > 0;)
        if (i < obj.children_.size()) notify_destroy(*obj.children_[i]);
    if (obj.destroy_notified_) return;
    obj.destroy_notified_ = true;
    for (size_t i = 0; i < obj.behaviours_.size(); ++i)
        if (behaviour* b = obj.behaviours_[i]; b->awoken_) b->on_destroy();
}

void engine::destroy_now(game_object& obj) {
    obj.destroy_requested_ = true;
    // Children first, so a parent's body outlives the colliders attached to it.
    while (!obj.children_.empty()) destroy_now(*obj.children_.back());
    notify_destroy(obj);  // when it was not told already
    for (auto it = obj.components_.rbegin(); it != obj.components_.rend(); ++it) (*it)->on_detached();
    obj.behaviours_.clear();
    obj.components_.clear();
    obj.body_ = nullptr;
    if (obj.parent_) {
        auto& siblings = obj.parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &obj), siblings.end());
        obj.parent_ = nullptr;
    }
    if (pointer_target_ == &obj) { pointer_target_ = nullptr; pointer_target_id_ = 0; }
    object_order_.erase(std::remove(object_order_.begin(), object_order_.end(), &obj), object_order_.end());
    delete &obj;
}

// ---------------------------------------------------------------------------
// Behaviours
// ---------------------------------------------------------------------------

void engine::register_behaviour(behaviour& b) {
    b.sequence_ = next_behaviour_sequence_++;
    new_behaviours_.push_back(&b);
    if (build_depth_ > 0) {
        pending_wake_.push_back(&b);
    } else if (b.owner().active_in_hierarchy()) {
        wake(b);
    }
}

void engine::unregister_behaviour(behaviour& b) {
    drop_routines(b);
    for (auto*& p : behaviours_)
        if (p == &b) { p = nullptr; behaviours_dirty_ = true; }
    new_behaviours_.erase(std::remove(new_behaviours_.begin(), new_behaviours_.end(), &b), new_behaviours_.end());
    for (auto*& p : pending_wake_)
        if (p == &b) p = nullptr;
}

void engine::wake(behaviour& b) {
    if (build_depth_ > 0 && !b.awoken_) {
        // Woken when the build ends; an older object activated by the build joins the list.
        if (std::find(pending_wake_.begin(), pending_wake_.end(), &b) == pending_wake_.end())
            pending_wake_.push_back(&b);
        return;
    }
    if (!b.awoken_) {
        b.awoken_ = true;
        b.awake();
        // awake may have deactivated the object
        if (!b.owner().active_in_hierarchy()) return;
    }
    if (b.enabled_ && !b.enable_notified_) {
        b.enable_notified_ = true;
        if (!b.started_) starts_pending_ = true;
        b.on_enable();
    }
}

void engine::merge_new_behaviours() {
    const auto key_less = runs_before;
    if (behaviours_dirty_) {
        behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
        behaviours_dirty_ = false;
    }
    if (order_dirty_) {
        std::sort(behaviours_.begin(), behaviours_.end(), key_less);
        order_dirty_ = false;
    }
    if (new_behaviours_.empty()) return;
    std::sort(new_behaviours_.begin(), new_behaviours_.end(), key_less);
    const size_t middle = behaviours_.size();
    behaviours_.insert(behaviours_.end(), new_behaviours_.begin(), new_behaviours_.end());
    new_behaviours_.clear();
    std::inplace_merge(behaviours_.begin(), behaviours_.begin() + static_cast<std::ptrdiff_t>(middle),
                       behaviours_.end(), key_less);
}

template <class F>
void engine::for_each_behaviour(uint8_t callbacks, F&& f) {
    merge_new_behaviours();
    // Index loop: behaviours added meanwhile wait in new_behaviours_, removed ones become null.
    // Behaviours without the phase's callback are passed over before their object is looked at.
    const size_t count = behaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        behaviour* b = behaviours_[i];
        if (b && (callbacks == 0 || (b->callbacks_ & callbacks)) && b->awoken_ && b->is_active_and_enabled()) f(*b);
    }
}

void engine::ensure_started(behaviour& b) {
    if (b.started_) return;
    b.started_ = true;
    b.start();
}

void engine::run_starts() {
    // Behaviours activated by another's start() start in the same pass when they sort later,
    // and in the next frame's pass (or lazily before their first update) otherwise.
    if (!starts_pending_ && new_behaviours_.empty()) return;
    starts_pending_ = false;
    for_each_behaviour(0, [this](behaviour& b) { ensure_started(b); });
}

// ---------------------------------------------------------------------------
// Routines
// ---------------------------------------------------------------------------

void engine::start_routine(behaviour& owner, routine r) {
    if (!r.valid()) return;
    if (!owner.awoken_ || !owner.is_active_and_enabled()) return;  // dropped, as for an inactive object
    routine_slot slot;
    slot.handle = r.release();
    slot.owner = &owner;
    slot.owner_generation = owner.generation_;
    slot.suspended_frame = time_.frame;
    routines_.push_back(slot);
    resume(routines_.size() - 1);
}

void engine::drop_routines(behaviour& owner) {
    ++owner.generation_;
    for (auto& slot : routines_) {
        if (slot.dead || slot.owner != &owner) continue;
        slot.dead = true;
        routines_dirty_ = true;
        // A routine that is running right now (it deactivated its own object) is
        // destroyed once it has suspended, in resume().
        if (!slot.running) {
            slot.handle.destroy();
            slot.handle = {};
        }
    }
}

void engine::resume(size_t index) {
    // The routine may start more routines (the vector can grow), so re-read by index.
    routines_[index].running = true;
    routines_[index].handle.promise().kind = wait_kind::none;
    routine::handle_type h = routines_[index].handle;
    h.resume();
    routine_slot& slot = routines_[index];
    slot.running = false;
    slot.suspended_frame = time_.frame;
    if (slot.dead || h.done()) {
        h.destroy();
        slot.handle = {};
        slot.dead = true;
        routines_dirty_ = true;
    }
}

void engine::run_routines(wait_kind phase) {
    const size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        routine_slot& slot = routines_[i];
        if (slot.dead) continue;
        // Never resume against a reused object: the owner's routines were dropped when it was deactivated.
        if (slot.owner->generation_ != slot.owner_generation) {
            slot.dead = true;
            routines_dirty_ = true;
            if (slot.handle) { slot.handle.destroy(); slot.handle = {}; }
            continue;
        }
        auto& promise = slot.handle.promise();
        bool due = false;
        if (phase == wait_kind::end_of_frame) {
            due = promise.kind == wait_kind::end_of_frame;
        } else {
            const bool waited_a_frame = slot.suspended_frame < time_.frame;
            switch (promise.kind) {
                case wait_kind::seconds:
                    if (waited_a_frame) {
                        promise.remaining -= static_cast<double>(time_.delta);
                        due = promise.remaining <= 1e-7;
                    }
                    break;
                case wait_kind::next_frame: due = waited_a_frame; break;
                case wait_kind::until: due = waited_a_frame && promise.predicate(promise.predicate_ctx); break;
                default: break;
            }
        }
        if (due) resume(i);
    }
}

void engine::compact_routines() {
    if (!routines_dirty_) return;
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const routine_slot& s) { return s.dead; }),
                    routines_.end());
    routines_dirty_ = false;
}

size_t engine::routine_count() const {
    size_t n = 0;
    for (const auto& s : routines_)
        if (!s.dead) ++n;
    return n;
}

// ---------------------------------------------------------------------------
// Scenes
// ---------------------------------------------------------------------------

void engine::register_scene(std::string name, scene_builder builder) {
    for (auto& s : scenes_)
        if (s.name == name) { s.builder = std::move(builder); return; }
    scenes_.push_back({std::move(name), std::move(builder)});
}

bool engine::has_scene(std::string_view name) const {
    return std::any_of(scenes_.begin(), scenes_.end(), [&](const scene_entry& s) { return s.name == name; });
}

std::vector<std::string> engine::scene_names() const {
    std::vector<std::string> names;
    for (const auto& s : scenes_) names.push_back(s.name);
    return names;
}

bool engine::load_scene(std::string_view name) {
    if (!has_scene(name)) {
        PB_LOG_ERROR("unknown scene \"%.*s\"", static_cast<int>(name.size()), name.data());
        return false;
    }
    pending_scene_ = std::string(name);
    scene_load_pending_ = true;
    // At once only from outside everything: a load asked for while a scene or
    // template is being built (a builder, an awake) would free what is being built.
    if (!in_frame_ && time_.frame == 0 && build_depth_ == 0 && !loading_scene_) do_load_scene();
    return true;
}

void engine::do_load_scene() {
    scene_load_pending_ = false;
    loading_scene_ = true;
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->on_scene_unloading(*this);
    // Everything but the persistent trees goes, now (this is the start of a frame).
    // Index loop: an on_disable may create objects, which belong to the old scene too.
    for (size_t i = 0; i < object_order_.size(); ++i)
        if (game_object* o = object_order_[i]; !o->parent_ && !o->dont_destroy_on_load_) {
            mark_destroyed(*o);
            o->refresh_active(false);
        }
    destroy_pending_ = true;
    free_destroyed();
    physics_->contacts().clear();
    debug_draw_physics = false;
    // A scene left in slow motion or frozen does not pass its time scale on.
    time_.scale = 1.0f;
    time_.fixed_delta = time_state{}.fixed_delta;
    scene_name_ = pending_scene_;
    const auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const scene_entry& s) { return s.name == scene_name_; });
    const scene_builder builder = it->builder;  // the builder may register scenes
    begin_build();
    builder(*this);
    end_build();
    loading_scene_ = false;
}

// ---------------------------------------------------------------------------
// Frame
// ---------------------------------------------------------------------------

void engine::step_frame(float unscaled_dt) {
    in_frame_ = true;
    if (scene_load_pending_) do_load_scene();

    const input_state::frame_changes changes = input_.begin_frame();
    if (changes.paused || changes.resumed) {
        const bool paused = changes.paused;
        for_each_behaviour(0, [paused](behaviour& b) { b.on_app_pause(paused); });
    }

    if (!std::isfinite(unscaled_dt) || unscaled_dt < 0.0f) unscaled_dt = 0.0f;
    time_.unscaled_delta = std::min(unscaled_dt, time_.max_delta);
    const float scale = std::isfinite(time_.scale) && time_.scale > 0.0f ? time_.scale : 0.0f;
    // While the app is paused game time stands still, so nothing catches up on return.
    time_.delta = input_.app_paused() ? 0.0f : time_.unscaled_delta * scale;
    time_.unscaled_time += time_.unscaled_delta;
    wall_clock_frame(time_.unscaled_delta);
    time_.time += time_.delta;
    ++time_.frame;

    camera_.screen_w = camera_.screen_w > 0 ? camera_.screen_w : 1.0f;
    update_pointer_hooks();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->early_update(*this);
    run_starts();
    run_physics();
    // Behaviours without update() that were activated during this frame start
    // at the next frame's start pass, still before any per-frame call of theirs.
    for_each_behaviour(behaviour::has_update, [this](behaviour& b) {
        ensure_started(b);
        if (b.is_active_and_enabled()) b.update();  // start() may have ended it
    });
    run_routines(wait_kind::seconds);
    for_each_behaviour(behaviour::has_late_update, [](behaviour& b) {
        if (b.started_) b.late_update();
    });
    if (draw_hook_) draw_hook_();
    run_routines(wait_kind::end_of_frame);

    compact_routines();
    free_destroyed();
    in_frame_ = false;
}

float engine::interpolation_alpha() const {
    const float fixed = time_.fixed_delta;
    if (!(fixed > 0.0f)) return 1.0f;
    return std::clamp(static_cast<float>(accumulator_ / fixed), 0.0f, 1.0f);
}

void engine::run_physics() {
    const float fixed = time_.fixed_delta;
    if (!(fixed > 0.0f) || !std::isfinite(fixed)) {
        accumulator_ = 0.0;
        return;
    }
    accumulator_ += time_.delta;
    const float frame_delta = time_.delta;
    int steps = 0;
    while (accumulator_ + 1e-9 >= fixed && steps < time_.max_steps_per_frame) {
        time_.delta = fixed;  // game code in fixed_update reads the step length
        for_each_behaviour(behaviour::has_fixed_update, [this](behaviour& b) {
            ensure_started(b);
            if (b.is_active_and_enabled()) b.fixed_update();  // start() may have ended it
        });
        physics_->step(fixed);
        for (rigid_body* rb : physics_->bodies()) rb->sync_to_object();
        deliver_contacts();
        accumulator_ -= fixed;
        ++steps;
    }
    if (steps == time_.max_steps_per_frame && accumulator_ > fixed) accumulator_ = std::fmod(accumulator_, fixed);
    time_.delta = frame_delta;
}

namespace {
void deliver_to(game_object& self, game_object& other, const recorded_contact& rc, bool self_is_a, bool trigger) {
    if (!self.active_in_hierarchy()) return;
    contact_info info;
    info.other = &other;
    info.other_tag = other.tag();  // short tags stay in the string's own buffer: no allocation
    info.other_position = other.position();
    info.point = rc.point;
    info.normal = self_is_a ? rc.normal : -rc.normal;
    // Index loop: a handler may add components (rare) but cannot remove them before the frame ends.
    const size_t count = self.behaviours().size();
    for (size_t i = 0; i < count; ++i) {
        behaviour* b = self.behaviours()[i];
        if (!b->is_active_and_enabled()) continue;
        if (trigger) b->on_trigger_enter(info);
        else b->on_contact_begin(info);
    }
}
}  // namespace

void engine::deliver_contacts() {
    auto& contacts = physics_->contacts();
    for (size_t i = 0; i < contacts.size(); ++i) {
        const recorded_contact rc = contacts[i];
        game_object& a = rc.a->owner();
        game_object& b = rc.b->owner();
        if (a.destroyed() || b.destroyed()) continue;
        deliver_to(a, b, rc, true, rc.sensor);
        // The body's object hears about its child colliders' contacts too.
        if (rc.a->attached_body() && &rc.a->attached_body()->owner() != &a)
            deliver_to(rc.a->attached_body()->owner(), b, rc, true, rc.sensor);
        if (a.destroyed() || b.destroyed()) continue;
        deliver_to(b, a, rc, false, rc.sensor);
        if (rc.b->attached_body() && &rc.b->attached_body()->owner() != &b)
            deliver_to(rc.b->attached_body()->owner(), a, rc, false, rc.sensor);
    }
    contacts.clear();
}

void engine::update_pointer_hooks() {
    const auto notify = [](game_object& obj, void (behaviour::*hook)()) {
        if (!obj.active_in_hierarchy()) return;
        const size_t count = obj.behaviours().size();
        for (size_t i = 0; i < count; ++i)
            if (behaviour* b = obj.behaviours()[i]; b->is_active_and_enabled()) (b->*hook)();
    };
    if (input_.pointer_ended() && pointer_target_) {
        game_object* t = pointer_target_;
        pointer_target_ = nullptr;
        pointer_target_id_ = 0;
        notify(*t, &behaviour::on_pointer_up);
    }
    if (input_.pointer_began()) {
        const vec2 world = camera_.screen_to_world(input_.pointer_position());
        if (collider* c = physics_->collider_at(world)) {
            pointer_target_ = &c->owner();
            pointer_target_id_ = pointer_target_->id();
            notify(*pointer_target_, &behaviour::on_pointer_down);
        }
        // A press and release in the same frame is a complete tap.
        if (input_.pointer_ended() && !input_.pointer_held() && pointer_target_) {
            game_object* t = pointer_target_;
            pointer_target_ = nullptr;
            notify(*t, &behaviour::on_pointer_up);
        }
    } else if (input_.pointer_held() && pointer_target_) {
        notify(*pointer_target_, &behaviour::on_pointer_drag);
    }
}

}  // namespace pb
