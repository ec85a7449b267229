/*
 * Runs the clocks and random motion of the camera's effects and works out the values a renderer
 * reads: a shake offset, flash strength, weather particles and grading looks. Each frame
 * early_update passes real and game time to advance, which moves the shake and flashes by the
 * first and the weather by the second. Switching an effect on goes through set_enabled, which
 * clears its age and calls on_enabled to prepare its state. The player's motion settings are
 * shared by the process and checked when a value is read, so the clocks run on while a setting is
 * off.
 */
#include "platform/render/fx/camera_effects.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace pb {

namespace {
motion_settings g_motion;
}  // namespace

void set_motion_settings(const motion_settings& allowed) { g_motion = allowed; }
const motion_settings& current_motion_settings() { return g_motion; }

// ---------------------------------------------------------------------------
// camera_effect
// ---------------------------------------------------------------------------

void camera_effect::set_enabled(bool on) {
    // Without a change of state nothing restarts, so an effect already running has to be switched
    // off first to begin again.
    if (on == enabled_) return;
    enabled_ = on;
    age_ = 0.0f;
    if (on) on_enabled();
}

// ---------------------------------------------------------------------------
// screen_shake
// ---------------------------------------------------------------------------

void screen_shake::start(float strength_units, float duration_s, bool decays) {
    // Off first, so that switching on below is a real change and restarts a shake still in
    // progress.
    set_enabled(false);
    strength = std::isfinite(strength_units) ? std::max(0.0f, strength_units) : 0.0f;
    // A duration that is negative or not finite becomes 0, which means shaking until switched off.
    duration = std::isfinite(duration_s) ? std::max(0.0f, duration_s) : 0.0f;
    decay = decays;
    set_enabled(true);
}

void screen_shake::on_enabled() {
    offset_ = from_ = to_ = {};
    // With step_ at 1 the loop in advance runs even for a zero dt.
    step_ = 1.0f;  // pick the first target on the first advance
}

void screen_shake::advance(float dt, random_source& random) {
    if (!enabled_) {
        offset_ = {};
        return;
    }
    age_ += dt;
    if (duration > 0.0f && age_ >= duration) {
        set_enabled(false);
        offset_ = {};
        return;
    }
    // At a frequency of 40 and a dt of 0.1 s, step_ grows by 4, so the loop below picks several
    // targets and keeps the remainder. The floor of 1 keeps targets coming for a zero or negative
    // frequency.
    step_ += dt * std::max(1.0f, frequency);
    while (step_ >= 1.0f) {
        step_ -= 1.0f;
        from_ = to_;
        // Each kick lands roughly opposite the last one, so the view snaps back
        // and forth like a hit instead of drifting.
        const float previous = to_.length_squared() > 0.0f ? rad_to_deg(std::atan2(to_.y, to_.x)) : random.range(0.0f, 360.0f);
        // The turn is 120 to 240 degrees from the last target.
        const float angle = previous + 180.0f + random.range(-60.0f, 60.0f);
        // Targets are at most 1 long, so blending two of them and scaling by strength never
        // exceeds strength.
        to_ = rotate({random.range(0.55f, 1.0f), 0.0f}, angle);
    }
    // With decay, a 0.4 s shake at age 0.1 s has an envelope of 0.75. Without a duration there is
    // nothing to shrink over, so it stays 1.
    const float envelope = decay && duration > 0.0f ? std::max(0.0f, 1.0f - age_ / duration) : 1.0f;
    offset_ = (from_ + (to_ - from_) * step_) * (strength * envelope);
}

// ---------------------------------------------------------------------------
// comic_flash
// ---------------------------------------------------------------------------

void comic_flash::on_enabled() {
    // Counts on from the last flash instead of restarting at 0, so successive flashes begin with
    // different patterns.
    ++pattern_;
    pattern_clock_ = 0.0f;
}

float comic_flash::strength() const {
    if (!enabled_ || !g_motion.flashes) return 0.0f;
    // A fade of 0 gives t = 1, hence strength 0 from the start.
    const float t = fade > 0.0f ? age_ / fade : 1.0f;
    // A short hold at full strength makes the flash read as a hit, then it fades.
    constexpr float k_hold = 0.15f;
    if (t <= k_hold) return 1.0f;
    // With a fade of 0.5 s and an age of 0.2875 s, t is 0.575 and the strength is 1 - 0.425 / 0.85
    // = 0.5.
    return std::clamp(1.0f - (t - k_hold) / (1.0f - k_hold), 0.0f, 1.0f);
}

void comic_flash::advance(float dt) {
    if (!enabled_) return;
    age_ += dt;
    // Only duration ends the flash. With a duration of 0 it stays enabled after fading to nothing,
    // and must be switched off before it can flash again.
    if (duration > 0.0f && age_ >= duration) {
        set_enabled(false);
        return;
    }
    constexpr float k_pattern_seconds = 0.07f;
    pattern_clock_ += dt;
    // A long frame steps the pattern more than once: 0.15 s from a clock at 0 gives two steps and
    // leaves 0.01 s.
    while (pattern_clock_ >= k_pattern_seconds) {
        pattern_clock_ -= k_pattern_seconds;
        ++pattern_;
    }
}

// ---------------------------------------------------------------------------
// weather_overlay
// ---------------------------------------------------------------------------

namespace {
// Counts must not exceed k_capacity, because the loops index pool_ up to this number without a
// check.
int weather_count(weather_kind k) {
    switch (k) {
    case weather_kind::rain: return 240;
    case weather_kind::snow: return 160;
    case weather_kind::blizzard: return weather_overlay::k_capacity;
    }
    return 0;
}
}  // namespace

float weather_overlay::wash() const {
    if (!enabled_) return 0.0f;
    switch (kind_) {
    case weather_kind::rain: return 0.14f;
    case weather_kind::snow: return 0.06f;
    case weather_kind::blizzard: return 0.3f;
    }
    return 0.0f;
}

// The seed is fixed for each kind, so a run repeats the same weather and the kinds differ from
// each other.
weather_overlay::weather_overlay(weather_kind kind) : kind_(kind), random_(0x3ea7e5ull + uint64_t(kind)) {}

// Starts with the screen already full, so the weather does not roll in from the top.
void weather_overlay::on_enabled() {
    count_ = weather_count(kind_);
    for (int i = 0; i < count_; ++i) respawn(pool_[size_t(i)], true);
}

void weather_overlay::respawn(weather_particle& p, bool anywhere) {
    random_source& random = random_;
    switch (kind_) {
    case weather_kind::rain:
        // Downward speeds are positive for each kind; advance relies on that to recycle particles.
        // Rain at 1.5 to 1.9 screens a second falls the full height in about 0.53 to 0.67 s.
        p.velocity = {random.range(0.16f, 0.22f), random.range(1.5f, 1.9f)};
        p.size = random.range(22.0f, 40.0f);
        p.alpha = random.range(0.5f, 0.85f);
        break;
    case weather_kind::snow:
        p.velocity = {random.range(-0.01f, 0.03f), random.range(0.07f, 0.15f)};
        p.size = random.range(6.0f, 14.0f);
        p.alpha = random.range(0.75f, 1.0f);
        break;
    case weather_kind::blizzard:
        p.velocity = {random.range(0.55f, 0.95f), random.range(0.22f, 0.45f)};
        p.size = random.range(4.0f, 11.0f);
        p.alpha = random.range(0.6f, 1.0f);
        break;
    }
    p.phase = random.range(0.0f, 2.0f * k_pi);
    if (anywhere) {
        p.position = {random.range(-0.05f, 1.05f), random.range(-0.05f, 1.05f)};
    } else if (kind_ == weather_kind::blizzard && random.range(0, 3) != 0) {
        // The wind blows from the left, so most new flakes enter at the left edge.
        p.position = {random.range(-0.15f, -0.02f), random.range(-0.1f, 1.0f)};
    } else {
        // Starts reach far past the left edge because the fall drifts mostly to the right, which
        // would otherwise thin out the left side.
        p.position = {random.range(-0.25f, 1.0f), random.range(-0.15f, -0.02f)};
    }
}

void weather_overlay::advance(float dt) {
    if (!enabled_) return;
    // Written as a negation so that NaN is turned away as well as zero and negative steps.
    if (!(dt > 0.0f)) return;
    age_ += dt;
    const float sway = kind_ == weather_kind::snow ? 0.03f : kind_ == weather_kind::blizzard ? 0.08f : 0.0f;
    for (int i = 0; i < count_; ++i) {
        weather_particle& p = pool_[size_t(i)];
        p.position += p.velocity * dt;
        // The sway is a sideways speed, and the random phase keeps particles from swinging
        // together.
        if (sway > 0.0f) p.position.x += std::sin(p.phase + age_ * 2.0f) * sway * dt;
        // Only the bottom and right limits are tested. A particle past the left or top edge still
        // falls, so it reaches the bottom limit in time.
        if (p.position.y > 1.05f || p.position.x > 1.1f) respawn(p, false);
    }
}

// ---------------------------------------------------------------------------
// colour_grading
// ---------------------------------------------------------------------------

grade_look colour_grading::look(int n) {
    // Before the tint, moonlit turns a red of 1 into 1 × 0.46 + 0.03 = 0.49.
    switch (n) {
    case 1:  // lagoon: sea-green shadows, cyan light
        return {{0.74f, 0.98f, 0.94f, 1.0f}, {0.0f, 0.05f, 0.07f, 0.0f}, color::rgb(0x19c3b0, 0.16f)};
    case 2:  // moonlit: deep blue night, cool highlights
        return {{0.46f, 0.54f, 0.86f, 1.0f}, {0.03f, 0.05f, 0.13f, 0.0f}, color::rgb(0x22337a, 0.18f)};
    case 3:  // dusk: warm orange evening
        return {{1.0f, 0.8f, 0.66f, 1.0f}, {0.07f, 0.02f, 0.0f, 0.0f}, color::rgb(0xff7a33, 0.12f)};
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------
// camera_effects
// ---------------------------------------------------------------------------

camera_effects::camera_effects() : random_(0xca3e7a5eedull) {
    // strength() holds for 15% of the fade, so this flash stays full for 0.045 s and the white one
    // for 0.075 s.
    colour_flash.wash = color::rgb(0xff4a3d, 0.42f);
    colour_flash.lines = color::rgb(0xffd23f, 0.85f);
    colour_flash.fade = 0.3f;
    white_flash.wash = color::rgb(0xffffff, 0.72f);
    white_flash.lines = color::rgb(0x1b1f3b, 0.55f);
    white_flash.fade = 0.5f;
}

camera_effects& camera_effects::install(engine& e) {
    if (auto* fx = e.find_system<camera_effects>()) return *fx;
    return e.add_system(std::make_unique<camera_effects>());
}

camera_effects* camera_effects::find(const engine& e) { return e.find_system<camera_effects>(); }

std::array<camera_effect*, 8> camera_effects::effects() {
    // reset and any_enabled walk this list, so an effect left out would stay on when its scene
    // unloads.
    return {&shake, &colour_flash, &white_flash, &blur, &rain, &snow, &blizzard, &grading};
}

void camera_effects::reset() {
    for (camera_effect* c : effects()) c->disable();
}

bool camera_effects::any_enabled() const {
    // The cast only reuses the list; the loop reads enabled() and changes nothing.
    for (camera_effect* c : const_cast<camera_effects*>(this)->effects())
        if (c->enabled()) return true;
    return false;
}

void camera_effects::early_update(engine& e) {
    advance(e.time().unscaled_delta, e.time().delta);
}

void camera_effects::advance(float real_dt, float game_dt) {
    // An infinite step would never leave the catch-up loops of shake and flashes, and a negative
    // one would turn their clocks back.
    real_dt = std::isfinite(real_dt) ? std::max(0.0f, real_dt) : 0.0f;
    game_dt = std::isfinite(game_dt) ? std::max(0.0f, game_dt) : 0.0f;
    // Blur and grading have nothing to animate and are not advanced, so their age stays 0.
    shake.advance(real_dt, random_);
    colour_flash.advance(real_dt);
    white_flash.advance(real_dt);
    rain.advance(game_dt);
    snow.advance(game_dt);
    blizzard.advance(game_dt);
}

}  // namespace pb
