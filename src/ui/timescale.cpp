#include "ui/timescale.h"

#include <memory>

timescale& timescale::of(pb::engine& e) {
    if (auto* t = e.find_system<timescale>()) return *t;
    return e.add_system(std::unique_ptr<timescale>(new timescale(e)));
}

void timescale::set(hold h, float scale) {
    bool any = false;
    for (const slot& s : holds_) any = any || s.on;
    // A scale of 0 found here is a freeze of its own (a video shown without a
    // hold), which gives its scale back itself: time outside the holds runs.
    if (!any) free_ = e_.time().scale > 0.0f ? e_.time().scale : 1.0f;
    holds_[h] = {true, scale};
    apply();
}

void timescale::release(hold h) {
    holds_[h].on = false;
    apply();
}

void timescale::resume() {
    holds_[pause].on = false;
    holds_[slowmotion].on = false;
    holds_[hitstop].on = false;
    apply();
}

float timescale::scale() const {
    // The holds are declared in their rank: the first one on decides.
    for (const slot& s : holds_)
        if (s.on) return s.scale;
    return free_;
}

void timescale::apply() { e_.time().scale = scale(); }

void timescale::apply_fixed_step() {
    pb::time_state& t = e_.time();
    t.fixed_delta = t.scale * pb::time_state{}.fixed_delta;  // the engine's step at full speed
}

void timescale::on_scene_unloading(pb::engine&) {
    holds_ = {};
    free_ = 1.0f;
}
