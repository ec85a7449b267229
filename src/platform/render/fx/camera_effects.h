#pragma once
// Post-effects of the main camera: screen shake, colour and white comic
// flashes, radial blur, rain, snow and blizzard overlays and colour grading.
// Each effect is switched on and off on its own, as the game does; their
// state and timers live here, in the engine, so game logic and tests run
// without a renderer. The effect passes (fx_passes.h) only draw them.
//
// Time: shake and flashes animate in real (unscaled) time, because the game
// shows them while it freezes or slows time (a combo drops the time scale to
// 0.01 for the white flash). Weather falls in game time: it stops while the
// game is paused and drifts slowly in slow motion.
//
// An effect belongs to the scene that switched it on: once a scene with
// another name is loaded, it is switched off at the first frame, so each scene
// starts plain (effects switched on while the new scene is built stay on).
//
// Reduced motion: the player may turn shake and flashes off for the whole
// process (motion_settings). The game still switches them on and off as it
// likes; while they are not allowed they offset nothing and show nothing.
#include <array>
#include <cstdint>
#include <string>

#include "platform/base/color.h"
#include "platform/base/math.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"

namespace pb {

// What the player allows of the effects that move or flash the whole screen.
struct motion_settings {
    bool shake = true;    // screen shake moves the world view
    bool flashes = true;  // colour and white flashes cover the screen
};
void set_motion_settings(const motion_settings& allowed);
const motion_settings& current_motion_settings();

// Switch and clock shared by the effects.
class camera_effect {
public:
    virtual ~camera_effect() = default;
    bool enabled() const { return enabled_; }
    // Switching on restarts the effect's animation; switching on while on does nothing.
    void set_enabled(bool on);
    void enable() { set_enabled(true); }
    void disable() { set_enabled(false); }
    // Seconds since it was switched on (real time for shake and flashes, game time for weather).
    float age() const { return age_; }

protected:
    virtual void on_enabled() {}
    bool enabled_ = false;
    float age_ = 0.0f;

private:
    friend class camera_effects;
};

// The world view jitters around the camera; the camera itself does not move,
// so touch conversion is unaffected.
class screen_shake : public camera_effect {
public:
    float strength = 0.12f;    // largest offset, world units
    float frequency = 40.0f;   // new jitter targets per second
    float duration = 0.0f;     // seconds; 0 shakes until switched off
    bool decay = false;        // the offset shrinks to zero over `duration`

    // A shake that ends by itself: switches on with these settings.
    void start(float strength_units, float duration_s, bool decays = true);
    // This frame's offset of the world view, world units (zero when off or not allowed).
    vec2 offset() const { return enabled_ && current_motion_settings().shake ? offset_ : vec2{}; }

    void advance(float real_dt, random_source& random);

private:
    void on_enabled() override;
    vec2 offset_{};
    vec2 from_{}, to_{};
    float step_ = 0.0f;  // progress from `from_` to `to_`, 0..1
};

// A full-screen comic flash: a wash of colour with radial speed lines
// bursting towards the centre, fading out.
class comic_flash : public camera_effect {
public:
    color wash = color::white();          // full-screen fill (alpha: its peak opacity)
    color lines = color::white();         // radial lines (alpha: their peak opacity)
    float fade = 0.45f;                   // seconds (real time) from full to gone
    float duration = 0.0f;                // seconds; 0 stays on until switched off
    vec2 centre{0.5f, 0.5f};              // fractions of the screen, from the top-left

    // Opacity factor now, 1 at the start, 0 when faded, off or not allowed.
    float strength() const;
    // Changes a few times a second, so the lines crackle; the passes seed their layout with it.
    uint32_t pattern() const { return pattern_; }

    void advance(float real_dt);

private:
    void on_enabled() override;
    uint32_t pattern_ = 0;
    float pattern_clock_ = 0.0f;
};

// Zoom blur around a point, for slow motion.
class radial_blur : public camera_effect {
public:
    vec2 centre{0.5f, 0.5f};  // fractions of the screen: x from the left, y from the bottom
    float intensity = 0.05f;  // 0 is no blur; the outermost copy is scaled by 1 + intensity (at most 0.5)
};

enum class weather_kind : uint8_t { rain, snow, blizzard };

// Screen-space falling particles. Positions are fractions of the screen from
// the top-left (y down), so they fill any window shape.
struct weather_particle {
    vec2 position;   // fractions of the screen
    vec2 velocity;   // fractions of the screen per second
    float size = 1;  // pixels at a 720-pixel-high screen
    float alpha = 1;
    float phase = 0; // sway phase, radians
};

class weather_overlay : public camera_effect {
public:
    static constexpr int k_capacity = 360;

    explicit weather_overlay(weather_kind kind);
    weather_kind kind() const { return kind_; }
    int count() const { return count_; }
    const weather_particle* particles() const { return pool_.data(); }
    // Fog wash over the world, 0..1 (blizzard whitens, rain greys).
    float wash() const;

    void advance(float game_dt);

private:
    void on_enabled() override;
    void respawn(weather_particle& p, bool anywhere);

    weather_kind kind_;
    int count_ = 0;
    std::array<weather_particle, k_capacity> pool_{};
    random_source random_;
};

// How a colour-grading preset changes the world: colour = colour × multiply +
// add, then mixed towards `tint` by tint.a.
struct grade_look {
    color multiply = color::white();
    color add = color::clear();
    color tint = color::clear();
};

// Colour grading of the world layer with numbered presets:
// 1 lagoon (blue-green), 2 moonlit (dark blue), 3 dusk (warm orange).
class colour_grading : public camera_effect {
public:
    static constexpr int k_presets = 3;
    int preset = 1;
    // The look of a preset; an unknown number is the identity (and is logged once by the pass).
    static grade_look look(int preset_number);
    static bool known(int preset_number) { return preset_number >= 1 && preset_number <= k_presets; }
};

class camera_effects : public engine_system {
public:
    // Finds or creates the engine's effects (idempotent).
    static camera_effects& install(engine& e);
    static camera_effects* find(const engine& e);

    camera_effects();

    screen_shake shake;
    comic_flash colour_flash;  // hurt: warm red wash with yellow lines
    comic_flash white_flash;   // combo: white wash with ink lines
    radial_blur blur;
    weather_overlay rain{weather_kind::rain};
    weather_overlay snow{weather_kind::snow};
    weather_overlay blizzard{weather_kind::blizzard};
    colour_grading grading;

    // Switches every effect off.
    void reset();
    bool any_enabled() const;

    // Advances the timers by the engine's frame times.
    void early_update(engine& e) override;
    // The old scene's effects end with it; those the new scene switches on stay.
    void on_scene_unloading(engine&) override { reset(); }
    // Advances by explicit times (the same work early_update does).
    void advance(float real_dt, float game_dt);

private:
    std::array<camera_effect*, 8> effects();

    random_source random_;
};

}  // namespace pb
