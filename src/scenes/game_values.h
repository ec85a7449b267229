#pragma once
// Scene values of the battle: every tuning number the battle's behaviours
// read, with its unit and the reason for its value. The scene builder
// (game_scene.cpp) puts them on the objects; behaviours read them from here
// where a value is not a property of an object.
#include <cstdint>

#include "platform/base/math.h"

namespace gamevalues {

// --- arena ------------------------------------------------------------------
inline constexpr float arena_width = 12.8f;          // world units: the camera shows exactly this width
inline constexpr float wall_thickness = 1.0f;        // world units: thick, so a fast unit never tunnels through
inline constexpr float ceiling_y = 3.55f;            // world units: underside of the ceiling, just inside the 16:9 view
inline constexpr float wall_bounciness = 0.7f;       // lively wall bounces are what makes a shot fun
inline constexpr float wall_friction = 0.1f;         // walls barely grip, so a unit keeps its speed along them

// --- ground -------------------------------------------------------------------
// The map's four pieces are 3.2 wide. The landing rule only accepts ground
// whose origin lies within 0.45 horizontally of the body, so each piece is
// built from four "bottom" cells 0.8 wide with their origins 0.8 apart: any
// point of the walkable top lies within 0.4 of some cell's origin, and a body
// resting on it always touches that cell.
inline constexpr pb::vec2 mapobj_position{-4.8f, -2.6f};  // world units: pieces at local x 0..9.6 span the arena
inline constexpr float piece_width = 3.2f;                // world units, as the map art is drawn
inline constexpr int cells_per_piece = 4;                 // 0.8-wide cells: < 2 x 0.45
inline constexpr float cell_width = piece_width / cells_per_piece;
inline constexpr float cell_top = 0.14f;         // world units above a cell's origin: 0.59 - unit radius 0.45
inline constexpr float cell_depth = 3.0f;        // world units: reaches below the bottom of the screen at every height
inline constexpr float piece_sprite_y = -1.86f;  // local y of the piece picture: its walkable edge (2.0 above centre) on cell_top
inline constexpr float ground_friction = 0.8f;   // monsters stop where they land instead of sliding
inline constexpr float ground_bounciness = 0.0f;  // landings snap anyway; a bounce would only jitter monsters

// --- landing (battlerules::IsLanding) ---------------------------------------------
// A body lands on a "bottom" cell whose origin lies below its centre and
// within this of it horizontally: less than half a cell, so a body resting on
// the walkable top is always within reach of the cell under it.
inline constexpr float landing_reach = 0.45f;
// World units: the unit's centre above the origin of the cell it lands on,
// its radius above the cell's top (cell_top + unit_radius).
inline constexpr float unit_stand_height = 0.59f;

// --- damage -----------------------------------------------------------------------
// An attack deals its value times a roll in [min, max] (battlerules::DamageRoll).
inline constexpr float damage_roll_min = 0.8f;
inline constexpr float damage_roll_max = 1.0f;

// --- unit -----------------------------------------------------------------------
inline constexpr float unit_radius = 0.45f;          // world units: 0.59 above a cell origin is 0.45 above its top
inline constexpr float unit_mass = 1.6f;             // kg: a full pull of 1.2 at force 800 gives 12 units/s, about the arena in a second
inline constexpr float unit_gravity_scale = 1.0f;    // the arcs read naturally at real gravity
inline constexpr float unit_drag = 0.05f;            // 1/s: nearly none, bounces keep their energy
inline constexpr float unit_bounciness = 0.6f;       // with the walls' 0.7 a shot bounces a few times before it lands
inline constexpr float unit_friction = 0.2f;
inline constexpr pb::vec2 unit_start{-4.8f, 0.0f};   // world units: drops onto the left piece at the start
inline constexpr float unit_sprite_size = 1.2f;      // world units: the 128 px art with its outline overhangs the body a little
inline constexpr float drag_receiver_radius = 0.8f;  // world units: a generous touch target around the unit
inline constexpr pb::vec2 muzzle_right{0.55f, 0.0f}; // world units from the centre: projectiles leave just outside the body
inline constexpr float aim_line_length = 5.12f;      // world units: 512 px art at 100 px per unit
inline constexpr float light_offset_y = 0.9f;        // world units: the light sits above the unit
inline constexpr float hpbar_offset_y = 0.5f;        // world units above the unit where its bar is drawn (as the unit's update places it)

// --- unit projectiles ---------------------------------------------------------------
inline constexpr float bullet_radius = 0.16f;        // world units: small enough to slip between monsters
inline constexpr float bullet_mass = 1.0f;           // kg: force 500 over one 0.02 s step gives 10 units/s
inline constexpr float bullet_drag = 0.0f;
inline constexpr float bullet_bounciness = 0.8f;     // material 0: the bouncer keeps its speed off walls
inline constexpr float bomb_bounciness = 0.55f;      // material 1: the bomb hops a few times before it settles
inline constexpr float bullet_friction = 0.0f;
inline constexpr float bullet_sprite_size = 0.5f;    // world units

// --- monsters -----------------------------------------------------------------------
// World units. A landing puts the monster 0.6 above the cell's origin, which
// must be a resting contact: the cell's box carries Box2D's 0.01 skin above
// its top (0.14), so 0.4525 sinks 0.0025 into it, inside the solver's 0.005
// slop. The contact then holds and the monster stays at rest; with 0.45 it
// hung 0.01 above the ground, fell back and landed again every few frames.
inline constexpr float monster_radius = 0.4525f;
// World units: a monster's centre above the origin of the cell it stands on
// (the landing rule's height); a boss, twice the size, stands its extra radius higher.
inline constexpr float monster_stand_height = 0.6f;
inline constexpr float monster_mass = 1.0f;          // kg: a table charge of 160..340 N over 0.02 s is a 3..7 units/s hop
inline constexpr float monster_gravity_scale = 1.0f;
inline constexpr float monster_drag = 0.3f;          // 1/s: pushed monsters slow down and come to rest
inline constexpr float monster_bounciness = 0.25f;   // a hit monster bounces a little, then settles
inline constexpr float monster_friction = 0.6f;
inline constexpr float monster_sprite_size = 1.2f;   // world units: the 128 px frame, the creature in its lower part
inline constexpr float monster_sprite_y = 0.07f;     // world units: lifts the frame so the art's feet meet the body's bottom
inline constexpr float monster_ui_offset_px = 30.0f; // canvas units: the bar sits above the point 0.5 over the monster

// --- monster projectiles --------------------------------------------------------------
inline constexpr float monbullet_radius = 0.2f;      // world units
inline constexpr float monbullet_mass = 1.0f;        // kg: an aimed 500 N shot flies at 10 units/s; a lob of the table's powers arcs over half the arena
inline constexpr float monbullet_sprite_size = 0.5f; // world units

// --- items ------------------------------------------------------------------------------
inline constexpr float item_radius = 0.3f;           // world units
inline constexpr float item_mass = 0.3f;             // kg: light, so the unit's touch never stalls on one
inline constexpr float item_gravity_scale = 0.6f;    // items float down from y 2.5 and rest on the ground
inline constexpr float item_bounciness = 0.3f;
inline constexpr float item_sprite_size = 0.7f;      // world units

// --- portal ---------------------------------------------------------------------------
inline constexpr float portal_sprite_size = 2.56f;   // world units at scale 1 (256 px); the battle scales it to 0.3 or 0.6

// --- collision filtering ------------------------------------------------------------------
enum layer : uint16_t {
    layer_ground = 0x0001,     // ground cells, walls, ceiling
    layer_unit = 0x0002,
    layer_bullet = 0x0004,     // the unit's projectiles
    layer_monster = 0x0008,
    layer_monbullet = 0x0010,  // monsters' projectiles
    layer_item = 0x0020,
};
inline constexpr uint16_t mask_unit = layer_ground | layer_monster | layer_monbullet | layer_item;
inline constexpr uint16_t mask_bullet = layer_ground | layer_monster;
inline constexpr uint16_t mask_monster = layer_ground | layer_unit | layer_bullet | layer_monster;
inline constexpr uint16_t mask_monbullet = layer_ground | layer_unit;
inline constexpr uint16_t mask_item = layer_ground | layer_unit;

// --- timings ----------------------------------------------------------------------------
inline constexpr float warning_fold_seconds = 0.15f;  // game seconds: the banner unfolds fast, then holds until 0.5 s
inline constexpr float damagenum_pop_seconds = 0.2f;  // game seconds: the number's pop
inline constexpr float turntxt_pop_seconds = 0.25f;   // game seconds: a monster's "TURN n" pop
inline constexpr float turntxt_pulse_seconds = 0.35f; // game seconds: the red countdown's pulse
// Game seconds a turn may wait for bodies to settle before everything still
// moving is put to rest (longer than every rule's own timeout, so it only
// catches what those miss).
inline constexpr float settle_cap_seconds = 9.0f;
inline constexpr float shake_strength = 0.12f;       // world units: the hurt shake
// Slow motion's zoom blur in high quality: 1.012 at the outermost copy keeps
// monsters and their badges readable (0.05 smeared the whole field).
inline constexpr float slow_blur_intensity = 0.012f;
inline constexpr float flash_fade = 0.35f;           // real seconds: comic flashes fade out

}  // namespace gamevalues
