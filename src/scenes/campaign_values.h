#pragma once
// Scene values of the campaign map: where its scenery stands and how the walk
// and the knocks feel. The scene builder (campaign_scene.cpp) puts them on the
// objects.
#include "platform/base/math.h"

namespace campaignvalues {

// --- world ------------------------------------------------------------------
inline constexpr float walk_length = 12.8f;            // world units: one background, the camera's width
inline constexpr int backgrounds = 3;                  // previous, current and next stage
inline constexpr pb::vec2 background_size{12.8f, 9.6f};  // world units: the 1280 x 960 tiles at 100 px per unit
inline constexpr float walk_speed = 1.0f;              // world units per second: a 12.8 s walk
inline constexpr float background_y = 0.8f;            // world y of the tiles' centre: lifts their road above the bottom panel
inline constexpr float ground_y = background_y - 2.55f; // world y of the middle of the tiles' road (700..770 of 960 px)

// --- the unit -----------------------------------------------------------------
inline constexpr pb::vec2 unit_position{-5.0f, ground_y + 0.6f};  // the knock point: monsters are hit here
inline constexpr pb::vec2 unit_size{1.5f, 1.5f};                  // world units
inline constexpr pb::vec2 walk_squash{1.06f, 0.92f};  // scale at the bottom of each walking step
inline constexpr float walk_step = 0.2f;              // seconds of game time from stretch to squash

// --- decorative monsters --------------------------------------------------------
inline constexpr int monster_slots = 10;           // the most waves a stage has
inline constexpr float monster_first_x = -3.3f;    // world x of the first wave's monster
inline constexpr float monster_gap = 0.95f;        // world units between neighbours: ten fit before x = 5.5
inline constexpr float monster_size = 1.2f;        // world units
inline constexpr float monster_y = ground_y + 0.5f;  // their feet on the road
// kg: the knock's force (200..700 N) acts over one physics step, which the
// knock's own slow motion makes 0.002 s long: 5..17 units/s, an arc of a few
// units at gravity scale 2.
inline constexpr float monster_mass = 0.08f;

// --- the looping clouds ------------------------------------------------------------
inline constexpr int clouds = 4;
inline constexpr float cloud_gap = 6.4f;           // world units: four cover the strip from -12.8 on
inline constexpr float cloud_speed = 0.5f;         // world units per second: half the ground's, so they read as far away
inline constexpr pb::vec2 cloud_size{1.9f, 1.1f};

}  // namespace campaignvalues
