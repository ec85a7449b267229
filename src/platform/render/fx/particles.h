#pragma once
// CPU particles. A particle_emitter sits on a scene object and emits at the
// object's position; its particles live in a pool of fixed capacity, chosen
// when the emitter is created, so emitting never allocates. Particles move in
// game time (frozen at time scale 0, slowed in slow motion) and draw their
// randomness from the emitter's own seeded source, so a replay looks the same.
// Drawing is the effect passes' job (fx_passes.h); the game runs without it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/color.h"
#include "platform/base/math.h"
#include "platform/base/random.h"
#include "platform/core/behaviour.h"

namespace pb {

// Built-in particle shapes (drawn from a small generated atlas).
enum class particle_shape : uint8_t { dot, spark, ring, square, streak, cross };

// Where live particles are kept: world space stays where it was emitted,
// local space moves (and scales) with the emitter's object (the portal).
enum class particle_space : uint8_t { world, local };

// Emission and motion settings (the game keeps its effects as a table of
// these). Distances in world units, times in seconds of game time, angles in
// degrees counter-clockwise (90 is up).
struct particle_def {
    int capacity = 64;                 // pool size, fixed for the emitter's life (1..4096)
    bool looping = false;              // keeps emitting until stopped
    float duration = 0.0f;             // a one-shot emits `rate` for this long; 0 with rate 0: burst only
    int burst = 24;                    // particles emitted at once when played
    float rate = 0.0f;                 // particles per second while emitting
    float lifetime_min = 0.5f, lifetime_max = 0.8f;
    float speed_min = 1.0f, speed_max = 3.0f;  // world units per second
    float direction = 90.0f;           // centre of the emission cone
    float spread = 360.0f;             // full width of the cone
    float spawn_radius = 0.0f;         // particles start this far out (on a disc; on a ring when spawn_on_ring)
    bool spawn_on_ring = false;
    vec2 spawn_box{};                  // non-zero: start uniformly in this box (width, height) instead
    vec2 gravity{};                    // world units per second squared
    float drag = 0.0f;                 // velocity lost per second, as a fraction (0..)
    float orbit = 0.0f;                // degrees per second around the emitter (swirls)
    float pull = 0.0f;                 // world units per second towards the emitter (swirls)
    float size_start = 0.15f, size_end = 0.0f;  // world units, over a particle's life
    float size_jitter = 0.3f;          // each particle's size varies by up to this fraction
    color color_start = color::white();
    color color_end = color::rgb(0xffffff, 0.0f);
    float fade_start = 0.5f;           // fraction of its life a particle keeps its start opacity
    float spin_min = 0.0f, spin_max = 0.0f;  // degrees per second
    bool align_to_velocity = false;    // streaks point where they fly
    float stretch = 1.0f;              // length / width of a streak or aligned particle
    particle_shape shape = particle_shape::dot;
    bool additive = false;             // glowing effects add light instead of covering
    color outline = color::clear();    // an ink rim drawn under each particle (alpha 0: none)
    std::string picture{};             // optional picture (resource path) drawn tinted instead of the shape
    particle_space space = particle_space::world;
    int layer = 0;                     // drawing order among emitters (lower first)
    uint64_t seed = 0;                 // 0: derived from the object's id
};

struct particle {
    vec2 position;      // world units (local space: relative to the emitter, before its scale)
    vec2 velocity;
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 1.0f;  // this particle's size factor (jitter, and the emitter's scale for world space)
    float rotation = 0.0f;
    float spin = 0.0f;
};

enum class stop_mode : uint8_t { let_finish, clear };

class particle_emitter : public behaviour {
public:
    explicit particle_emitter(particle_def def = {});
    ~particle_emitter() override;

    const particle_def& def() const { return def_; }
    // Settings that do not change the pool may be tuned after creation (colours, speeds).
    particle_def& tune() { return def_; }

    // Starts emitting: the burst at once, then `rate` for `duration` (or until
    // stopped, when looping). Playing a one-shot again restarts it; live
    // particles carry on. An inactive object's emitter does not play.
    void play();
    // Moves the object to `world` and plays (how the game uses its effect slots).
    void play_at(vec2 world);
    // Ends emission; let_finish leaves live particles to die, clear removes them.
    void stop(stop_mode mode = stop_mode::let_finish);
    // Emits n particles now (capped by the free slots); returns how many.
    int emit(int n);

    bool is_emitting() const { return emitting_; }
    // Emitting, or particles still alive.
    bool is_playing() const { return emitting_ || alive_ > 0; }
    int alive_count() const { return alive_; }
    int capacity() const { return static_cast<int>(pool_.size()); }
    // Live particles, pool order.
    const particle* particles() const { return pool_.data(); }
    // A particle's drawn position, size and colour (for drawing and tests).
    vec2 world_position(const particle& p) const;
    float current_size(const particle& p) const;
    color current_color(const particle& p) const;

    // Every emitter that exists, in creation order (the effect passes walk this).
    static const std::vector<particle_emitter*>& all();

    void update() override;

protected:
    void on_attached() override;
    void on_detached() override;
    void on_disable() override;

private:
    void simulate(float dt);
    void spawn_one();

    particle_def def_;
    std::vector<particle> pool_;  // sized once; [0, alive_) are live
    int alive_ = 0;
    bool emitting_ = false;
    float emit_time_ = 0.0f;      // seconds emitted so far
    float emit_carry_ = 0.0f;     // fractional particles owed by `rate`
    random_source random_;
    bool seeded_ = false;
};

}  // namespace pb
