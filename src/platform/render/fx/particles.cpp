#include "platform/render/fx/particles.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace pb {

// ---------------------------------------------------------------------------
// Presets
// ---------------------------------------------------------------------------

particle_def preset(particle_preset p) {
    particle_def d;
    switch (p) {
    case particle_preset::burst:
        d.capacity = 48;
        d.burst = 32;
        d.lifetime_min = 0.45f, d.lifetime_max = 0.8f;
        d.speed_min = 2.0f, d.speed_max = 4.5f;
        d.gravity = {0.0f, -6.0f};
        d.drag = 2.0f;
        d.size_start = 0.14f, d.size_end = 0.04f;
        d.color_start = color::rgb(0xffd23f);
        d.color_end = color::rgb(0xff4f8b, 0.0f);
        d.shape = particle_shape::dot;
        d.outline = color::rgb(0x2b2540, 0.85f);
        break;
    case particle_preset::sparkle:
        d.capacity = 32;
        d.burst = 14;
        d.rate = 20.0f;
        d.duration = 0.4f;
        d.lifetime_min = 0.35f, d.lifetime_max = 0.7f;
        d.speed_min = 0.2f, d.speed_max = 0.8f;
        d.spawn_radius = 0.45f;
        d.size_start = 0.34f, d.size_end = 0.0f;
        d.color_start = color::rgb(0xfff6b0);
        d.color_end = color::rgb(0xffd23f, 0.0f);
        d.spin_min = -180.0f, d.spin_max = 180.0f;
        d.shape = particle_shape::spark;
        d.outline = color::rgb(0x2b2540, 0.85f);
        break;
    case particle_preset::smoke_puff:
        d.capacity = 24;
        d.burst = 14;
        d.lifetime_min = 0.5f, d.lifetime_max = 0.9f;
        d.speed_min = 0.6f, d.speed_max = 1.6f;
        d.direction = 90.0f, d.spread = 160.0f;
        d.spawn_box = {0.5f, 0.1f};
        d.gravity = {0.0f, 0.8f};
        d.drag = 3.0f;
        d.size_start = 0.22f, d.size_end = 0.5f;
        d.color_start = color::rgb(0xe8e0d0, 0.85f);
        d.color_end = color::rgb(0xb8b0a0, 0.0f);
        d.shape = particle_shape::dot;
        break;
    case particle_preset::portal_swirl:
        d.capacity = 128;
        d.looping = true;
        d.burst = 24;
        d.rate = 100.0f;
        d.lifetime_min = 0.8f, d.lifetime_max = 1.2f;
        d.speed_min = 0.0f, d.speed_max = 0.1f;
        d.spawn_radius = 1.2f;
        d.spawn_on_ring = true;
        d.orbit = 240.0f;
        d.pull = 1.0f;
        d.size_start = 0.22f, d.size_end = 0.04f;
        d.color_start = color::rgb(0xc77dff);
        d.color_end = color::rgb(0x3ad1ff, 0.0f);
        d.shape = particle_shape::dot;
        d.outline = color::rgb(0x2a1450, 0.7f);
        d.space = particle_space::local;
        break;
    case particle_preset::rain_drops:
        d.capacity = 160;
        d.looping = true;
        d.burst = 0;
        d.rate = 120.0f;
        d.lifetime_min = 0.7f, d.lifetime_max = 0.9f;
        d.speed_min = 11.0f, d.speed_max = 13.0f;
        d.direction = -100.0f, d.spread = 4.0f;
        d.spawn_box = {14.0f, 0.2f};
        d.size_start = d.size_end = 0.05f;
        d.size_jitter = 0.2f;
        d.color_start = color::rgb(0xbfe3ff, 0.75f);
        d.color_end = color::rgb(0xbfe3ff, 0.5f);
        d.shape = particle_shape::streak;
        d.align_to_velocity = true;
        d.stretch = 7.0f;
        break;
    case particle_preset::snow_flakes:
        d.capacity = 120;
        d.looping = true;
        d.burst = 0;
        d.rate = 40.0f;
        d.lifetime_min = 3.0f, d.lifetime_max = 4.0f;
        d.speed_min = 0.8f, d.speed_max = 1.4f;
        d.direction = -100.0f, d.spread = 30.0f;
        d.spawn_box = {14.0f, 0.2f};
        d.size_start = d.size_end = 0.09f;
        d.size_jitter = 0.5f;
        d.color_start = color::rgb(0xffffff, 0.95f);
        d.color_end = color::rgb(0xffffff, 0.6f);
        d.shape = particle_shape::dot;
        break;
    case particle_preset::hit_spark:
        d.capacity = 24;
        d.burst = 14;
        d.lifetime_min = 0.18f, d.lifetime_max = 0.35f;
        d.speed_min = 4.0f, d.speed_max = 8.0f;
        d.drag = 4.0f;
        d.size_start = 0.1f, d.size_end = 0.05f;
        d.size_jitter = 0.2f;
        d.color_start = color::rgb(0xfff3a0);
        d.color_end = color::rgb(0xff8a00, 0.0f);
        d.shape = particle_shape::streak;
        d.align_to_velocity = true;
        d.stretch = 4.0f;
        d.outline = color::rgb(0x2b2540, 0.85f);
        break;
    case particle_preset::heal:
        d.capacity = 32;
        d.burst = 10;
        d.rate = 24.0f;
        d.duration = 0.5f;
        d.lifetime_min = 0.6f, d.lifetime_max = 0.9f;
        d.speed_min = 0.8f, d.speed_max = 1.5f;
        d.direction = 90.0f, d.spread = 30.0f;
        d.spawn_box = {0.8f, 0.4f};
        d.size_start = 0.26f, d.size_end = 0.12f;
        d.color_start = color::rgb(0x7dff8a);
        d.color_end = color::rgb(0xe6ffb0, 0.0f);
        d.shape = particle_shape::cross;
        d.outline = color::rgb(0x1d5e3a, 0.8f);
        break;
    case particle_preset::explosion:
        d.capacity = 56;
        d.burst = 44;
        d.lifetime_min = 0.35f, d.lifetime_max = 0.75f;
        d.speed_min = 1.5f, d.speed_max = 6.0f;
        d.drag = 3.5f;
        d.gravity = {0.0f, 1.0f};
        d.size_start = 0.32f, d.size_end = 0.1f;
        d.size_jitter = 0.5f;
        d.color_start = color::rgb(0xffe066);
        d.color_end = color::rgb(0xd1361b, 0.0f);
        d.shape = particle_shape::dot;
        d.outline = color::rgb(0x5a1a10, 0.8f);
        break;
    case particle_preset::guard_block:
        d.capacity = 24;
        d.burst = 16;
        d.lifetime_min = 0.25f, d.lifetime_max = 0.4f;
        d.speed_min = 2.5f, d.speed_max = 4.0f;
        d.drag = 5.0f;
        d.spawn_radius = 0.25f;
        d.spawn_on_ring = true;
        d.size_start = 0.26f, d.size_end = 0.05f;
        d.color_start = color::rgb(0x9ff3ff);
        d.color_end = color::rgb(0x2f8cff, 0.0f);
        d.shape = particle_shape::ring;
        d.outline = color::rgb(0x123a6b, 0.8f);
        break;
    case particle_preset::combo:
        d.capacity = 48;
        d.burst = 36;
        d.lifetime_min = 0.5f, d.lifetime_max = 0.9f;
        d.speed_min = 3.0f, d.speed_max = 6.0f;
        d.drag = 3.0f;
        d.size_start = 0.3f, d.size_end = 0.08f;
        d.color_start = color::rgb(0xffe14d);
        d.color_end = color::rgb(0xff7a1a, 0.0f);
        d.spin_min = -360.0f, d.spin_max = 360.0f;
        d.shape = particle_shape::spark;
        d.outline = color::rgb(0x2b2540, 0.85f);
        break;
    case particle_preset::revive:
        d.capacity = 48;
        d.burst = 24;
        d.rate = 30.0f;
        d.duration = 0.6f;
        d.lifetime_min = 0.7f, d.lifetime_max = 1.1f;
        d.speed_min = 0.6f, d.speed_max = 1.2f;
        d.direction = 90.0f, d.spread = 20.0f;
        d.spawn_radius = 0.6f;
        d.spawn_on_ring = true;
        d.orbit = 90.0f;
        d.size_start = 0.2f, d.size_end = 0.04f;
        d.color_start = color::rgb(0xfff1a8);
        d.color_end = color::rgb(0xffc23d, 0.0f);
        d.shape = particle_shape::spark;
        d.outline = color::rgb(0x6b4a10, 0.8f);
        break;
    case particle_preset::pickup:
        d.capacity = 20;
        d.burst = 12;
        d.lifetime_min = 0.3f, d.lifetime_max = 0.5f;
        d.speed_min = 1.0f, d.speed_max = 2.2f;
        d.drag = 2.0f;
        d.spawn_radius = 0.2f;
        d.spawn_on_ring = true;
        d.size_start = 0.14f, d.size_end = 0.02f;
        d.color_start = color::rgb(0xb4f0ff);
        d.color_end = color::rgb(0xffffff, 0.0f);
        d.shape = particle_shape::spark;
        d.outline = color::rgb(0x134a6b, 0.8f);
        break;
    }
    return d;
}

// ---------------------------------------------------------------------------
// Emitter
// ---------------------------------------------------------------------------

namespace {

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
    if (!(def_.lifetime_min > 0.0f)) def_.lifetime_min = 0.01f;
    if (def_.lifetime_max < def_.lifetime_min) def_.lifetime_max = def_.lifetime_min;
    pool_.resize(static_cast<size_t>(def_.capacity));
}

particle_emitter::~particle_emitter() = default;

const std::vector<particle_emitter*>& particle_emitter::all() { return registry(); }

void particle_emitter::on_attached() {
    behaviour::on_attached();
    registry().push_back(this);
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
    const int count = std::clamp(n, 0, capacity() - alive_);
    for (int i = 0; i < count; ++i) spawn_one();
    return count;
}

void particle_emitter::spawn_one() {
    particle& p = pool_[static_cast<size_t>(alive_++)];
    const vec2 scale = owner().lossy_scale();
    const float k = std::max(std::fabs(scale.x), std::fabs(scale.y));
    vec2 offset{};
    if (def_.spawn_box.x > 0.0f || def_.spawn_box.y > 0.0f) {
        offset = {random_.range(-0.5f, 0.5f) * def_.spawn_box.x, random_.range(-0.5f, 0.5f) * def_.spawn_box.y};
    } else if (def_.spawn_radius > 0.0f) {
        const float a = random_.range(0.0f, 360.0f);
        const float r = def_.spawn_on_ring ? def_.spawn_radius : def_.spawn_radius * std::sqrt(random_.range(0.0f, 1.0f));
        offset = rotate({r, 0.0f}, a);
    }
    const float dir = def_.direction + random_.range(-0.5f, 0.5f) * def_.spread;
    const float speed = random_.range(def_.speed_min, def_.speed_max);
    p.velocity = rotate({speed, 0.0f}, dir);
    p.age = 0.0f;
    p.lifetime = random_.range(def_.lifetime_min, def_.lifetime_max);
    p.size = 1.0f + random_.range(-def_.size_jitter, def_.size_jitter) * 0.5f;
    p.rotation = random_.range(0.0f, 360.0f);
    p.spin = random_.range(def_.spin_min, def_.spin_max);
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
            span = std::min(dt, def_.duration - emit_time_);
            if (span <= 0.0f) { emitting_ = false; span = 0.0f; }
        }
        emit_time_ += dt;
        emit_carry_ += def_.rate * span;
        const int n = static_cast<int>(emit_carry_);
        emit_carry_ -= float(n);
        emit(n);
        if (!def_.looping && emit_time_ >= def_.duration) emitting_ = false;
    }

    const vec2 centre = def_.space == particle_space::local ? vec2{} : owner().position();
    const float damping = def_.drag > 0.0f ? std::max(0.0f, 1.0f - def_.drag * dt) : 1.0f;
    int i = 0;
    while (i < alive_) {
        particle& p = pool_[static_cast<size_t>(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            p = pool_[static_cast<size_t>(--alive_)];  // swap-remove keeps the pool dense
            continue;
        }
        p.velocity += def_.gravity * dt;
        p.velocity *= damping;
        vec2 step = p.velocity * dt;
        if (def_.orbit != 0.0f || def_.pull != 0.0f) {
            const vec2 rel = p.position - centre;
            const vec2 turned = rotate(rel, def_.orbit * dt);
            const float len = rel.length();
            const float in = std::min(len, def_.pull * dt);
            step += (turned - rel) - rel.normalized() * in;
        }
        p.position += step;
        p.rotation += p.spin * dt;
        ++i;
    }
}

vec2 particle_emitter::world_position(const particle& p) const {
    if (def_.space == particle_space::world) return p.position;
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
    const float ta = t <= hold ? 0.0f : (t - hold) / (1.0f - hold);
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, ta)};
}

}  // namespace pb
