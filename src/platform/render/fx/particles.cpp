/*
 * Spawns, moves and retires the particles of each emitter and works out how they are drawn. play()
 * resets the emission clock and emits the burst; each update() then emits what the rate owes, ages
 * and moves the live particles and removes the dead ones. All of this shares the front of the
 * pool, slots [0, alive_), whose order changes as particles die. Attaching registers the emitter
 * and seeds its random source, which must happen before it emits for a replay to match.
 */
#include "platform/render/fx/particles.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace pb {

// ---------------------------------------------------------------------------
// Emitter
// ---------------------------------------------------------------------------

namespace {

// Built on first use, so it does not depend on the order in which statics are initialised. The
// pointers are not owned: on_attached and on_detached keep the list in step with the emitters.
std::vector<particle_emitter*>& registry() {
    static std::vector<particle_emitter*> r = [] {
        std::vector<particle_emitter*> v;
        v.reserve(256);
        return v;
    }();
    return r;
}

constexpr int k_max_capacity = 4096;

float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

particle_emitter::particle_emitter(particle_def def) : def_(std::move(def)) {
    assert(def_.capacity >= 1 && def_.capacity <= k_max_capacity && "particle capacity out of range");
    def_.capacity = std::clamp(def_.capacity, 1, k_max_capacity);
    // Written as a negation so that NaN is caught too. The lifetime must stay above zero because
    // current_size and current_color divide by it.
    if (!(def_.lifetime_min > 0.0f)) def_.lifetime_min = 0.01f;
    if (def_.lifetime_max < def_.lifetime_min) def_.lifetime_max = def_.lifetime_min;
    pool_.resize(static_cast<size_t>(def_.capacity));
}

particle_emitter::~particle_emitter() = default;

const std::vector<particle_emitter*>& particle_emitter::all() { return registry(); }

void particle_emitter::on_attached() {
    behaviour::on_attached();
    registry().push_back(this);
    // Seeded on the first attach only; an emitter attached again carries on with its random
    // sequence.
    if (!seeded_) {
        // Object ids follow creation order, so a replayed scene gets the same seeds.
        random_.reseed(def_.seed ? def_.seed : owner().id() * 0x9e3779b97f4a7c15ull + 0x5eed);
        seeded_ = true;
    }
}

void particle_emitter::on_detached() {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    behaviour::on_detached();
}

// A hidden effect shows nothing stale when it is shown again.
void particle_emitter::on_disable() { stop(stop_mode::clear); }

void particle_emitter::play() {
    if (!is_active_and_enabled()) return;
    // A burst-only effect never counts as emitting, so is_playing() then rests on its live
    // particles alone.
    emitting_ = def_.looping || (def_.rate > 0.0f && def_.duration > 0.0f);
    emit_time_ = 0.0f;
    emit_carry_ = 0.0f;
    emit(def_.burst);
}

void particle_emitter::play_at(vec2 world) {
    owner().set_position(world);
    play();
}

void particle_emitter::stop(stop_mode mode) {
    emitting_ = false;
    if (mode == stop_mode::clear) alive_ = 0;
}

int particle_emitter::emit(int n) {
    // With 64 slots and 50 alive, emit(24) spawns 14; a negative n spawns none. spawn_one takes
    // its slot unchecked and relies on this limit.
    const int count = std::clamp(n, 0, capacity() - alive_);
    for (int i = 0; i < count; ++i) spawn_one();
    return count;
}

void particle_emitter::spawn_one() {
    // The slot may still hold a dead particle, so every field has to be set below. The number and
    // order of random draws here also decide what a replay shows.
    particle& p = pool_[static_cast<size_t>(alive_++)];
    const vec2 scale = owner().lossy_scale();
    const float k = std::max(std::fabs(scale.x), std::fabs(scale.y));
    vec2 offset{};
    if (def_.spawn_box.x > 0.0f || def_.spawn_box.y > 0.0f) {
        offset = {random_.range(-0.5f, 0.5f) * def_.spawn_box.x, random_.range(-0.5f, 0.5f) * def_.spawn_box.y};
    } else if (def_.spawn_radius > 0.0f) {
        const float a = random_.range(0.0f, 360.0f);
        // The square root spreads particles evenly over the disc's area: a draw of 0.25 lands at
        // half the radius, which encloses a quarter of the area.
        const float r = def_.spawn_on_ring ? def_.spawn_radius : def_.spawn_radius * std::sqrt(random_.range(0.0f, 1.0f));
        offset = rotate({r, 0.0f}, a);
    }
    const float dir = def_.direction + random_.range(-0.5f, 0.5f) * def_.spread;
    const float speed = random_.range(def_.speed_min, def_.speed_max);
    p.velocity = rotate({speed, 0.0f}, dir);
    p.age = 0.0f;
    p.lifetime = random_.range(def_.lifetime_min, def_.lifetime_max);
    // A jitter of 0.3 gives factors from 0.85 to 1.15.
    p.size = 1.0f + random_.range(-def_.size_jitter, def_.size_jitter) * 0.5f;
    p.rotation = random_.range(0.0f, 360.0f);
    p.spin = random_.range(def_.spin_min, def_.spin_max);
    // Local particles stay unscaled here; world_position and current_size apply the owner's scale
    // when they are drawn.
    if (def_.space == particle_space::local) {
        p.position = offset;
    } else {
        // World particles take the object's scale at emission (a smaller portal, a smaller burst).
        p.position = owner().position() + offset * k;
        p.velocity *= k;
        p.size *= k;
    }
}

void particle_emitter::update() { simulate(eng().time().delta); }

void particle_emitter::simulate(float dt) {
    if (!(dt > 0.0f)) return;
    if (emitting_) {
        float span = dt;
        if (!def_.looping) {
            // The last step counts only the time left: at 0.95 s of a 1 s duration, a step of 0.1
            // s emits for 0.05 s.
            span = std::min(dt, def_.duration - emit_time_);
            if (span <= 0.0f) { emitting_ = false; span = 0.0f; }
        }
        emit_time_ += dt;
        // Fractions carry over, so a rate that owes half a particle per step emits one every
        // second step. Whole particles that find no free slot are dropped, not carried.
        emit_carry_ += def_.rate * span;
        const int n = static_cast<int>(emit_carry_);
        emit_carry_ -= float(n);
        emit(n);
        if (!def_.looping && emit_time_ >= def_.duration) emitting_ = false;
    }

    const vec2 centre = def_.space == particle_space::local ? vec2{} : owner().position();
    // Held at zero so that a long step stops a particle instead of reversing it: drag 3 over 0.5 s
    // would otherwise give -0.5.
    const float damping = def_.drag > 0.0f ? std::max(0.0f, 1.0f - def_.drag * dt) : 1.0f;
    // Every particle turns by the same angle this step: its sine and cosine once.
    const float turn = deg_to_rad(def_.orbit * dt);
    const float turn_cos = std::cos(turn), turn_sin = std::sin(turn);
    int i = 0;
    while (i < alive_) {
        particle& p = pool_[static_cast<size_t>(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            p = pool_[static_cast<size_t>(--alive_)];  // swap-remove keeps the pool dense
            // Slot i now holds the former last particle, which has not been moved yet, so i stays
            // put.
            continue;
        }
        p.velocity += def_.gravity * dt;
        p.velocity *= damping;
        vec2 step = p.velocity * dt;
        if (def_.orbit != 0.0f || def_.pull != 0.0f) {
            const vec2 rel = p.position - centre;
            const vec2 turned{rel.x * turn_cos - rel.y * turn_sin, rel.x * turn_sin + rel.y * turn_cos};
            const float len = rel.length();
            // Never further than the centre: at distance 0.3, a pull of 4 over 0.1 s moves it 0.3,
            // not 0.4.
            const float in = std::min(len, def_.pull * dt);
            // Orbit and pull shift the position only; they never enter the velocity, so they
            // neither build up nor suffer drag.
            step += (turned - rel) - rel.normalized() * in;
        }
        p.position += step;
        p.rotation += p.spin * dt;
        ++i;
    }
}

vec2 particle_emitter::world_position(const particle& p) const {
    if (def_.space == particle_space::world) return p.position;
    // The signed scale mirrors the offsets of a flipped owner, while current_size uses absolute
    // values to keep sizes positive.
    const vec2 s = owner().lossy_scale();
    return owner().position() + vec2{p.position.x * s.x, p.position.y * s.y};
}

float particle_emitter::current_size(const particle& p) const {
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    float size = lerp(def_.size_start, def_.size_end, t) * p.size;
    if (def_.space == particle_space::local) {
        const vec2 s = owner().lossy_scale();
        size *= std::max(std::fabs(s.x), std::fabs(s.y));
    }
    return size;
}

color particle_emitter::current_color(const particle& p) const {
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    const color& a = def_.color_start;
    const color& b = def_.color_end;
    // Opacity holds, then fades over the rest of the life, so effects read boldly.
    const float hold = std::clamp(def_.fade_start, 0.0f, 0.99f);
    // With fade_start 0.5, a particle at 0.75 of its life is halfway through its fade. The cap of
    // 0.99 on hold keeps the divisor above zero.
    const float ta = t <= hold ? 0.0f : (t - hold) / (1.0f - hold);
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, ta)};
}

}  // namespace pb
