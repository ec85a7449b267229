/*
 * Turns changes of the enabled flag and of the object's active state into paired on_enable and
 * on_disable calls. The engine keeps the behaviour and its routines, from attaching to detaching.
 */
#include "platform/core/behaviour.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace pb {

void behaviour::set_execution_order(int order) {
    if (order == execution_order_) return;
    execution_order_ = order;
    owner().eng().behaviours_order_changed();
}

void behaviour::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    engine& e = owner().eng();
    // Until awake has run on an active object only the flag changes; the engine's wake() reads it
    // later.
    if (!owner().active_in_hierarchy() || !awoken_) return;
    if (enabled) {
        // Marked before the call, so an on_enable that disables its own behaviour still gets its
        // on_disable.
        if (!enable_notified_) { enable_notified_ = true; on_enable(); }
        if (!started_) e.starts_pending_ = true;
    } else {
        e.drop_routines(*this);
        if (enable_notified_) { enable_notified_ = false; on_disable(); }
    }
}

void behaviour::start_routine(routine r) { owner().eng().start_routine(*this, std::move(r)); }

void behaviour::stop_all_routines() { owner().eng().drop_routines(*this); }

void behaviour::on_attached() { owner().eng().register_behaviour(*this); }

void behaviour::on_hierarchy_active_changed(bool active) {
    engine& e = owner().eng();
    if (active) {
        e.wake(*this);
    } else {
        e.drop_routines(*this);
        if (enable_notified_) { enable_notified_ = false; on_disable(); }
    }
}

void behaviour::on_detached() { owner().eng().unregister_behaviour(*this); }

}  // namespace pb
