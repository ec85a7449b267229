#pragma once
// Scene values of the campaign map: where its scenery stands and how the walk
// and the knocks feel. The scene builder (campaign_scene.cpp) puts them on the
// objects.
#include "platform/math.h"

namespace campaignvalues {

// --- world ------------------------------------------------------------------
inline constexpr float walk_length = 12.8f;            // world units: one background, the camera's width
inline constexpr int backgrounds = 3;                  // previous, current and next stage
inline constexpr pb::vec2 background_size{12.8f, 9.6f};  // world units: the 1280 x 960 tiles at 100 px per unit
inline constexpr float walk_speed = 1.0f;              // world units per second: a 12.8 s walk
inline constexpr float ground_y = -1.55f;              // world y of the tiles' path, where unit and monsters stand

// --- the unit -----------------------------------------------------------------
inline constexpr pb::vec2 unit_position{-5.0f, ground_y + 0.55f};  // the knock point: monsters are hit here
inline constexpr pb::vec2 unit_size{1.3f, 1.3f};                   // world units

// --- decorative monsters --------------------------------------------------------
inline constexpr int monster_slots = 10;           // the most waves a stage has
inline constexpr float monster_first_x = -3.4f;    // world x of the first wave's monster
inline constexpr float monster_gap = 0.92f;        // world units between neighbours: ten fit before x = 5
inline constexpr float monster_size = 0.9f;        // world units
inline constexpr float monster_y = ground_y + 0.42f;  // their feet on the path
inline constexpr float monster_mass = 1.0f;        // kg: a knock force of 200..700 N over one 0.02 s step is 4..14 units/s

// --- the looping clouds ------------------------------------------------------------
inline constexpr int clouds = 4;
inline constexpr float cloud_gap = 6.4f;           // world units: four cover the strip from -12.8 on
inline constexpr float cloud_speed = 0.5f;         // world units per second: half the ground's, so they read as far away
inline constexpr pb::vec2 cloud_size{1.9f, 1.1f};

}  // namespace campaignvalues
