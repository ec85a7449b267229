#pragma once
// Behaviours are the components that carry game logic. The engine calls them
// in a fixed order each frame:
//   start (once, before the first fixed_update/update after first activation)
//   fixed_update and contacts (per physics step), update, routines,
//   late_update, drawing, end-of-frame routines.
// awake runs when the object is instantiated (or first activated, if it was
// created inactive). Inactive objects and disabled behaviours get no calls.
#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace pb {

class game_object;

// What a behaviour learns about a contact or trigger overlap.
struct contact_info {
    game_object* other = nullptr;  // the other object (never null when delivered)
    std::string other_tag;         // its tag, as at delivery time (a copy: `== "monster"` compares text)
    vec2 other_position{};         // its world position, as at delivery time
    vec2 point{};                  // a contact point in world units (solid contacts)
    vec2 normal{};                 // from this object towards the other (solid contacts)
};

class behaviour : public component {
public:
    // Lower runs first within each phase; equal orders run in creation order.
    // A scene states set-up order with this (a battle's pools before its manager).
    int execution_order() const { return execution_order_; }
    void set_execution_order(int order);

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    // Enabled, on an object that is active in the hierarchy, not being destroyed.
    bool is_active_and_enabled() const;
    bool started() const { return started_; }

    // Starts a timed routine owned by this behaviour; runs it up to its first wait.
    // Ignored (the routine is dropped) when the behaviour is not active and enabled,
    // or has not woken yet (while a scene or template is built, before its awake):
    // start routines from awake() or start() instead.
    void start_routine(routine r);
    void stop_all_routines();

    virtual void awake() {}
    virtual void start() {}
    virtual void update() {}
    virtual void late_update() {}
    virtual void fixed_update() {}
    virtual void on_enable() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}
    virtual void on_contact_begin(const contact_info&) {}
    virtual void on_trigger_enter(const contact_info&) {}
    virtual void on_app_pause(bool /*paused*/) {}
    // Touch hooks on this object's colliders: a press that began on one of them,
    // the pointer moving while held, and the release (wherever it happens).
    virtual void on_pointer_down() {}
    virtual void on_pointer_drag() {}
    virtual void on_pointer_up() {}

    // Which per-frame callbacks a behaviour type overrides; the engine skips the
    // others, so an empty update() costs nothing per frame.
    enum callback_bits : uint8_t { has_update = 1, has_late_update = 2, has_fixed_update = 4 };
    template <class T>
    static constexpr uint8_t callbacks_of() {
        uint8_t bits = 0;
        if constexpr (!std::is_same_v<decltype(&T::update), void (behaviour::*)()>) bits |= has_update;
        if constexpr (!std::is_same_v<decltype(&T::late_update), void (behaviour::*)()>) bits |= has_late_update;
        if constexpr (!std::is_same_v<decltype(&T::fixed_update), void (behaviour::*)()>) bits |= has_fixed_update;
        return bits;
    }
    uint8_t callbacks() const { return callbacks_; }
    void set_callbacks(uint8_t bits) { callbacks_ = bits; }

protected:
    void on_attached() override;
    void on_hierarchy_active_changed(bool active) override;
    void on_detached() override;

private:
    friend class engine;
    int execution_order_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enable_notified_ = false;  // on_enable delivered and not yet matched by on_disable
    uint64_t sequence_ = 0;         // creation order, for ties in execution order
    uint32_t generation_ = 0;       // bumped whenever the routines are dropped
    uint8_t callbacks_ = has_update | has_late_update | has_fixed_update;
};

}  // namespace pb

// is_active_and_enabled() is defined inline with game_object.
#include "platform/core/game_object.h"
