/*
 * Keeps the settings of the particle effects in one constant table and hands them out by value. A
 * caller passes an enum value to preset(), which uses it directly as a row index into
 * preset_table(), checks in debug builds that the row carries the same value, and returns a copy
 * of its definition. No search is made, so the enum, the row order and the array length have to
 * change together. The table is the only shared state and is never written after it is built.
 */
#include "ui/particle_presets.h"

#include <array>
#include <cassert>

namespace pb {

namespace {

// The ink rim most effects share.
constexpr color k_ink = color::rgb(0x2b2540, 0.85f);

// Pairs a definition with the enum value it belongs to. The lookup doesn't need kind to find a
// row; it is there so that preset() can notice a row in the wrong place.
struct preset_row {
    particle_preset kind;
    particle_def def;  // fields in particle_def's order; the rest keep their defaults
};

// Built on the first call and kept for the rest of the run. Rows stand in enum order, and
// designated initialisers must follow the field order of particle_def or the code does not
// compile. An extra row beyond 13 is a compile error, but a missing last one is not: it would be
// value-initialised, with kind 0, which is burst. The effects with a duration have room for their
// burst plus rate times duration: heal needs 10 + 24 x 0.5 = 22 of 32, revive 24 + 30 x 0.6 = 42
// of 48. When raising a burst or rate, check capacity too.
const std::array<preset_row, 13>& preset_table() {
    static const std::array<preset_row, 13> table{{
        {particle_preset::burst,
         {.capacity = 48, .burst = 32, .lifetime_min = 0.45f, .lifetime_max = 0.8f, .speed_min = 2.0f, .speed_max = 4.5f,
          .gravity = {0.0f, -6.0f}, .drag = 2.0f, .size_start = 0.14f, .size_end = 0.04f,
          .color_start = color::rgb(0xffd23f), .color_end = color::rgb(0xff4f8b, 0.0f), .shape = particle_shape::dot,
          .outline = k_ink}},
        {particle_preset::sparkle,
         {.capacity = 32, .duration = 0.4f, .burst = 14, .rate = 20.0f, .lifetime_min = 0.35f, .lifetime_max = 0.7f,
          .speed_min = 0.2f, .speed_max = 0.8f, .spawn_radius = 0.45f, .size_start = 0.34f, .size_end = 0.0f,
          .color_start = color::rgb(0xfff6b0), .color_end = color::rgb(0xffd23f, 0.0f), .spin_min = -180.0f,
          .spin_max = 180.0f, .shape = particle_shape::spark, .outline = k_ink}},
        {particle_preset::smoke_puff,
         {.capacity = 24, .burst = 14, .lifetime_min = 0.5f, .lifetime_max = 0.9f, .speed_min = 0.6f, .speed_max = 1.6f,
          .direction = 90.0f, .spread = 160.0f, .spawn_box = {0.5f, 0.1f}, .gravity = {0.0f, 0.8f}, .drag = 3.0f,
          .size_start = 0.22f, .size_end = 0.5f, .color_start = color::rgb(0xe8e0d0, 0.85f),
          .color_end = color::rgb(0xb8b0a0, 0.0f), .shape = particle_shape::dot}},
        {particle_preset::portal_swirl,
         {.capacity = 128, .looping = true, .burst = 24, .rate = 100.0f, .lifetime_min = 0.8f, .lifetime_max = 1.2f,
          .speed_min = 0.0f, .speed_max = 0.1f, .spawn_radius = 1.2f, .spawn_on_ring = true, .orbit = 240.0f,
          .pull = 1.0f, .size_start = 0.22f, .size_end = 0.04f, .color_start = color::rgb(0xc77dff),
          .color_end = color::rgb(0x3ad1ff, 0.0f), .shape = particle_shape::dot,
          .outline = color::rgb(0x2a1450, 0.7f), .space = particle_space::local}},
        {particle_preset::rain_drops,
         {.capacity = 160, .looping = true, .burst = 0, .rate = 120.0f, .lifetime_min = 0.7f, .lifetime_max = 0.9f,
          .speed_min = 11.0f, .speed_max = 13.0f, .direction = -100.0f, .spread = 4.0f, .spawn_box = {14.0f, 0.2f},
          .size_start = 0.05f, .size_end = 0.05f, .size_jitter = 0.2f, .color_start = color::rgb(0xbfe3ff, 0.75f),
          .color_end = color::rgb(0xbfe3ff, 0.5f), .align_to_velocity = true, .stretch = 7.0f,
          .shape = particle_shape::streak}},
        {particle_preset::snow_flakes,
         {.capacity = 120, .looping = true, .burst = 0, .rate = 40.0f, .lifetime_min = 3.0f, .lifetime_max = 4.0f,
          .speed_min = 0.8f, .speed_max = 1.4f, .direction = -100.0f, .spread = 30.0f, .spawn_box = {14.0f, 0.2f},
          .size_start = 0.09f, .size_end = 0.09f, .size_jitter = 0.5f, .color_start = color::rgb(0xffffff, 0.95f),
          .color_end = color::rgb(0xffffff, 0.6f), .shape = particle_shape::dot}},
        {particle_preset::hit_spark,
         {.capacity = 24, .burst = 14, .lifetime_min = 0.18f, .lifetime_max = 0.35f, .speed_min = 4.0f,
          .speed_max = 8.0f, .drag = 4.0f, .size_start = 0.1f, .size_end = 0.05f, .size_jitter = 0.2f,
          .color_start = color::rgb(0xfff3a0), .color_end = color::rgb(0xff8a00, 0.0f), .align_to_velocity = true,
          .stretch = 4.0f, .shape = particle_shape::streak, .outline = k_ink}},
        {particle_preset::heal,
         {.capacity = 32, .duration = 0.5f, .burst = 10, .rate = 24.0f, .lifetime_min = 0.6f, .lifetime_max = 0.9f,
          .speed_min = 0.8f, .speed_max = 1.5f, .direction = 90.0f, .spread = 30.0f, .spawn_box = {0.8f, 0.4f},
          .size_start = 0.26f, .size_end = 0.12f, .color_start = color::rgb(0x7dff8a),
          .color_end = color::rgb(0xe6ffb0, 0.0f), .shape = particle_shape::cross,
          .outline = color::rgb(0x1d5e3a, 0.8f)}},
        {particle_preset::explosion,
         {.capacity = 56, .burst = 44, .lifetime_min = 0.35f, .lifetime_max = 0.75f, .speed_min = 1.5f,
          .speed_max = 6.0f, .gravity = {0.0f, 1.0f}, .drag = 3.5f, .size_start = 0.32f, .size_end = 0.1f,
          .size_jitter = 0.5f, .color_start = color::rgb(0xffe066), .color_end = color::rgb(0xd1361b, 0.0f),
          .shape = particle_shape::dot, .outline = color::rgb(0x5a1a10, 0.8f)}},
        {particle_preset::guard_block,
         {.capacity = 24, .burst = 16, .lifetime_min = 0.25f, .lifetime_max = 0.4f, .speed_min = 2.5f,
          .speed_max = 4.0f, .spawn_radius = 0.25f, .spawn_on_ring = true, .drag = 5.0f, .size_start = 0.26f,
          .size_end = 0.05f, .color_start = color::rgb(0x9ff3ff), .color_end = color::rgb(0x2f8cff, 0.0f),
          .shape = particle_shape::ring, .outline = color::rgb(0x123a6b, 0.8f)}},
        {particle_preset::combo,
         {.capacity = 48, .burst = 36, .lifetime_min = 0.5f, .lifetime_max = 0.9f, .speed_min = 3.0f,
          .speed_max = 6.0f, .drag = 3.0f, .size_start = 0.3f, .size_end = 0.08f, .color_start = color::rgb(0xffe14d),
          .color_end = color::rgb(0xff7a1a, 0.0f), .spin_min = -360.0f, .spin_max = 360.0f,
          .shape = particle_shape::spark, .outline = k_ink}},
        {particle_preset::revive,
         {.capacity = 48, .duration = 0.6f, .burst = 24, .rate = 30.0f, .lifetime_min = 0.7f, .lifetime_max = 1.1f,
          .speed_min = 0.6f, .speed_max = 1.2f, .direction = 90.0f, .spread = 20.0f, .spawn_radius = 0.6f,
          .spawn_on_ring = true, .orbit = 90.0f, .size_start = 0.2f, .size_end = 0.04f,
          .color_start = color::rgb(0xfff1a8), .color_end = color::rgb(0xffc23d, 0.0f),
          .shape = particle_shape::spark, .outline = color::rgb(0x6b4a10, 0.8f)}},
        {particle_preset::pickup,
         {.capacity = 20, .burst = 12, .lifetime_min = 0.3f, .lifetime_max = 0.5f, .speed_min = 1.0f,
          .speed_max = 2.2f, .spawn_radius = 0.2f, .spawn_on_ring = true, .drag = 2.0f, .size_start = 0.14f,
          .size_end = 0.02f, .color_start = color::rgb(0xb4f0ff), .color_end = color::rgb(0xffffff, 0.0f),
          .shape = particle_shape::spark, .outline = color::rgb(0x134a6b, 0.8f)}},
    }};
    // The reference stays valid after the return because the array is static, so each lookup reads
    // the same table without copying all 13 rows.
    return table;
}

}  // namespace

// Returns a copy, so a caller can change colours or counts for one emitter without altering what
// the next caller gets.
particle_def preset(particle_preset p) {
    // The index is not range-checked, so p must be one of the enum's named values. For example,
    // heal is the enumerator with value 7 and takes the eighth row.
    const preset_row& row = preset_table()[static_cast<size_t>(p)];
    // Looks only at the requested row: two swapped rows go unnoticed until one of them is asked
    // for. With NDEBUG defined the check is compiled out, and a misplaced row would simply return
    // another effect's settings.
    assert(row.kind == p && "the preset table follows the enum's order");
    return row.def;
}

}  // namespace pb
